// SPDX-License-Identifier: GPL-3.0-or-later
// Who holds a port: a fake /proc whose fd links point at real device nodes,
// and a real pseudo-terminal held by a plain open() in another process.

#include "serial/posix/port_holders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "codec/utf8.h"
#include "serial/serial_device.h"
#include "sim/pseudo_terminal.h"

namespace qelmor::posix {
namespace {

namespace fs = std::filesystem;

dev_t DeviceOf(const char* path) {
  struct stat st {};
  EXPECT_EQ(stat(path, &st), 0) << path;
  return st.st_rdev;
}

class FakeProc : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qelmor-proc-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override { fs::remove_all(root); }

  // A process `pid` named `comm` (none when empty) with these open files.
  void Process(const std::string& pid, const std::string& comm,
               const std::vector<std::string>& files) {
    fs::create_directories(root / pid / "fd");
    if (!comm.empty()) std::ofstream(root / pid / "comm") << comm << "\n";
    int n = 0;
    for (const std::string& file : files) {
      fs::create_symlink(file, root / pid / "fd" / std::to_string(n++));
    }
  }

  fs::path root;
};

TEST_F(FakeProc, FindsEveryProcessThatHasTheDeviceOpen) {
  Process("1234", "cat", {"/dev/null", "/dev/zero"});
  Process("99", "sh", {"/dev/zero"});
  Process("500", "", {"/dev/zero"});                        // comm unreadable
  Process("77", "editor", {"/dev/null", "/etc/hostname"});  // a regular file is no device
  Process("self", "qelmor", {"/dev/zero"});                 // not a pid
  Process("600", "gone", {"/no/such/file"});                // a dangling link
  fs::create_directories(root / "700");                     // no fd folder (another user's)

  struct Case {
    const char* device;
    std::vector<PortHolder> holders;
    std::string text;
  };
  const Case cases[] = {
      {"/dev/zero",
       {{99, "sh"}, {500, "?"}, {1234, "cat"}},
       "PID 99 (sh), PID 500 (?), PID 1234 (cat)"},
      {"/dev/null", {{77, "editor"}, {1234, "cat"}}, "PID 77 (editor), PID 1234 (cat)"},
      {"/dev/full", {}, ""},
  };
  for (const Case& c : cases) {
    const std::vector<PortHolder> found = FindPortHolders(DeviceOf(c.device), root.string());
    EXPECT_EQ(found, c.holders) << c.device;
    EXPECT_EQ(HoldersText(found), c.text) << c.device;
  }
  EXPECT_TRUE(FindPortHolders(DeviceOf("/dev/zero"), (root / "missing").string()).empty());
}

// A child that opens `path` as cat would and waits to be killed.
pid_t HoldInChild(const std::string& path) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    [[maybe_unused]] ssize_t w = write(ready[1], fd >= 0 ? "y" : "n", 1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char answer = 'n';
  [[maybe_unused]] ssize_t r = read(ready[0], &answer, 1);
  close(ready[0]);
  EXPECT_EQ(answer, 'y');
  return child;
}

void Stop(pid_t child) {
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TEST(PortHolders, APseudoTerminalHeldByAPlainOpenIsRefusedWithItsHolder) {
  sim::PseudoTerminal line;
  ASSERT_TRUE(line.is_open());
  // The device side holds only the master: nobody has the port open.
  EXPECT_TRUE(FindPortHolders(DeviceOf(line.slave_path().c_str())).empty());

  const pid_t child = HoldInChild(line.slave_path());
  const std::vector<PortHolder> holders = FindPortHolders(DeviceOf(line.slave_path().c_str()));
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_EQ(holders[0].pid, child);

  auto device = MakeSystemSerialDevice();
  OpenError why = OpenError::None;
  EXPECT_FALSE(device->Open(FromUtf8(line.slave_path()), why));
  EXPECT_EQ(why, OpenError::Busy);
  EXPECT_EQ(device->FailureDetail(), "串口被占用/The port is in use: PID " + std::to_string(child) +
                                         " (" + holders[0].command + ")");

  // Once the holder has gone the port opens.
  Stop(child);
  EXPECT_TRUE(device->Open(FromUtf8(line.slave_path()), why));
  EXPECT_EQ(why, OpenError::None);
}

// A process killed while it held the port leaves no exclusive flag behind: the
// next open by a normal user succeeds. The flag is only observable without
// CAP_SYS_ADMIN, so the reopen runs as nobody when we are root.
TEST(PortHolders, AKilledHolderLeavesNoExclusiveFlagOnAPseudoTerminal) {
  sim::PseudoTerminal line;
  ASSERT_TRUE(line.is_open());
  chmod(line.slave_path().c_str(), 0666);

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    auto device = MakeSystemSerialDevice();
    OpenError why = OpenError::None;
    const bool ok = device->Open(FromUtf8(line.slave_path()), why);
    [[maybe_unused]] ssize_t w = write(ready[1], ok ? "y" : "n", 1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char answer = 'n';
  [[maybe_unused]] ssize_t r = read(ready[0], &answer, 1);
  close(ready[0]);
  ASSERT_EQ(answer, 'y');
  Stop(holder);  // no Close(): the flag, had it been set, would stay

  const pid_t reopen = fork();
  if (reopen == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    auto device = MakeSystemSerialDevice();
    OpenError why = OpenError::None;
    _exit(device->Open(FromUtf8(line.slave_path()), why) ? 0 : 1);
  }
  int status = 0;
  waitpid(reopen, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A flag that some other program left (no holder) is named for what it is,
// not as a busy port.
TEST(PortHolders, AStaleExclusiveFlagIsNotReportedAsABusyHolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to open the port as nobody";
  sim::PseudoTerminal line;
  ASSERT_TRUE(line.is_open());
  chmod(line.slave_path().c_str(), 0666);
  const int other = open(line.slave_path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
  close(other);

  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t reopen = fork();
  if (reopen == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    auto device = MakeSystemSerialDevice();
    OpenError why = OpenError::None;
    const bool ok = device->Open(FromUtf8(line.slave_path()), why);
    const std::string detail = device->FailureDetail();
    [[maybe_unused]] ssize_t w = write(out[1], detail.data(), detail.size());
    _exit(ok ? 0 : why == OpenError::Busy ? 1 : 3);
  }
  close(out[1]);
  char buffer[512] = {};
  [[maybe_unused]] ssize_t r = read(out[0], buffer, sizeof buffer - 1);
  close(out[0]);
  int status = 0;
  waitpid(reopen, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(std::string(buffer).find("TIOCEXCL"), std::string::npos) << buffer;
  EXPECT_EQ(std::string(buffer).find("PID"), std::string::npos) << buffer;

  // Opened by root it is cleared for everyone after.
  auto device = MakeSystemSerialDevice();
  OpenError why = OpenError::None;
  ASSERT_TRUE(device->Open(FromUtf8(line.slave_path()), why));
  device->Close();
  const pid_t again = fork();
  if (again == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    _exit(open(line.slave_path().c_str(), O_RDWR | O_NOCTTY) >= 0 ? 0 : 1);
  }
  waitpid(again, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace qelmor::posix
