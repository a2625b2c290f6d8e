// SPDX-License-Identifier: GPL-3.0-or-later
// Who holds a port: a fake /proc whose fd links point at real device nodes,
// and a real pseudo-terminal held by a plain open() in another process.

#include "serial/posix/port_holders.h"

#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "codec/utf8.h"
#include "serial/posix/terminal_device.h"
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
  // A file "/dev/ptmx:N" is the master of /dev/pts/N, as its fdinfo says;
  // "/dev/ptmx:" one whose fdinfo says nothing.
  void Process(const std::string& pid, const std::string& comm,
               const std::vector<std::string>& files) {
    fs::create_directories(root / pid / "fd");
    fs::create_directories(root / pid / "fdinfo");
    if (!comm.empty()) std::ofstream(root / pid / "comm") << comm << "\n";
    int n = 0;
    for (const std::string& file : files) {
      const std::string fd = std::to_string(n++);
      std::ofstream info(root / pid / "fdinfo" / fd);
      info << "pos:\t0\nflags:\t02100002\n";
      if (file.starts_with("/dev/ptmx:")) {
        if (file.size() > 10) info << "tty-index:\t" << file.substr(10) << "\n";
        fs::create_symlink("/dev/ptmx", root / pid / "fd" / fd);
      } else {
        fs::create_symlink(file, root / pid / "fd" / fd);
      }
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

// A process with the pseudo-terminal's master is the other end of the line
// (socat's null-modem pair, tmux's pane), not a user of the port.
TEST_F(FakeProc, WhoHoldsTheMasterIsTheFarEndNotAHolder) {
  sim::PseudoTerminal line;
  ASSERT_TRUE(line.is_open());
  const std::string slave = line.slave_path();
  const unsigned index = *PseudoTerminalIndex(DeviceOf(slave.c_str()));
  EXPECT_EQ(slave, "/dev/pts/" + std::to_string(index));
  const std::string other = std::to_string(index + 1);

  Process("10", "socat", {"/dev/ptmx:" + std::to_string(index), slave});
  Process("11", "tmux", {"/dev/ptmx:" + std::to_string(index)});
  Process("12", "sh", {slave, slave});                      // the shell in the pane
  Process("13", "socat", {"/dev/ptmx:" + other, slave});    // another pair's master
  Process("14", "old", {"/dev/ptmx:", slave});              // fdinfo without tty-index
  Process("15", "bridge", {slave, "/dev/ptmx:" + std::to_string(index)});

  const std::vector<PortHolder> expected{{12, "sh"}, {13, "socat"}, {14, "old"}};
  EXPECT_EQ(FindPortHolders(DeviceOf(slave.c_str()), root.string()), expected);
  // Another device than a pseudo-terminal has no master to excuse it.
  Process("16", "cat", {"/dev/ptmx:0", "/dev/zero"});
  EXPECT_EQ(FindPortHolders(DeviceOf("/dev/zero"), root.string()),
            (std::vector<PortHolder>{{16, "cat"}}));
}

TEST(PortHolders, AFewAreNamedAndTheRestCounted) {
  std::vector<PortHolder> holders;
  for (long pid = 1; pid <= 87; ++pid) holders.push_back({pid, "p" + std::to_string(pid)});
  const struct {
    size_t count;
    std::string text;
  } cases[] = {
      {0, ""},
      {1, "PID 1 (p1)"},
      {3, "PID 1 (p1), PID 2 (p2), PID 3 (p3)"},
      {4, "PID 1 (p1), PID 2 (p2), PID 3 (p3), … (共 4 个/4 in all)"},
      {87, "PID 1 (p1), PID 2 (p2), PID 3 (p3), … (共 87 个/87 in all)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HoldersText({holders.begin(), holders.begin() + c.count}), c.text) << c.count;
  }
}

TEST(TerminalDevice, OnlyATerminalMayBeAPort) {
  sim::PseudoTerminal line;
  ASSERT_TRUE(line.is_open());
  const struct {
    std::string path;
    bool terminal;
  } cases[] = {
      {"/dev/null", false}, {"/dev/zero", false}, {"/dev/urandom", false},
      {"/dev/tty", true},   {"/dev/ptmx", true},  {line.slave_path(), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MayBeTerminal(DeviceOf(c.path.c_str())), c.terminal) << c.path;
  }
  // Where sysfs does not know the device, the open decides.
  EXPECT_TRUE(MayBeTerminal(DeviceOf("/dev/null"), "/qelmor-no-sysfs"));
  EXPECT_FALSE(PseudoTerminalIndex(DeviceOf("/dev/tty")));
}

// A child that opens `path` as cat would and waits to be killed. It lets go
// of `master` (what it inherits of the line's far end) first: a holder of
// the master would be the far end itself.
pid_t HoldInChild(const std::string& path, int master) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(master);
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

  const pid_t child = HoldInChild(line.slave_path(), line.master_fd());
  const std::vector<PortHolder> holders = FindPortHolders(DeviceOf(line.slave_path().c_str()));
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_EQ(holders[0].pid, child);

  auto device = MakeSystemSerialDevice();
  OpenError why = OpenError::kNone;
  EXPECT_FALSE(device->Open(FromUtf8(line.slave_path()), why));
  EXPECT_EQ(why, OpenError::kBusy);
  EXPECT_EQ(device->FailureDetail(), "串口被占用/The port is in use: PID " + std::to_string(child) +
                                         " (" + holders[0].command + ")");

  // Once the holder has gone the port opens.
  Stop(child);
  EXPECT_TRUE(device->Open(FromUtf8(line.slave_path()), why));
  EXPECT_EQ(why, OpenError::kNone);
}

// Runs `argv` in a process of its own; its pid.
pid_t Spawn(std::vector<std::string> argv) {
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return child;
}

// socat's virtual null-modem pair, the usual way to wire two serial programs
// together: socat holds both ends itself, and either end opens as a port
// that talks to the other.
TEST(PortHolders, BothEndsOfASocatPairOpen) {
  if (system("command -v socat >/dev/null") != 0) GTEST_SKIP() << "socat is not installed";
  char pattern[] = "/tmp/qelmor-pair-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string a = std::string(pattern) + "/A";
  const std::string b = std::string(pattern) + "/B";
  const pid_t socat = Spawn({"socat", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
  ASSERT_GT(socat, 0);
  for (int i = 0; i < 1000 && !(fs::exists(a) && fs::exists(b)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(a) && fs::exists(b));
  // socat holds the slave ends once the links are there.
  for (const std::string& end : {a, b}) {
    EXPECT_TRUE(FindPortHolders(DeviceOf(end.c_str())).empty()) << end;
  }

  auto near = MakeSystemSerialDevice();
  auto far = MakeSystemSerialDevice();
  OpenError why = OpenError::kNone;
  ASSERT_TRUE(near->Open(FromUtf8(a), why)) << near->FailureDetail();
  ASSERT_TRUE(far->Open(FromUtf8(b), why)) << far->FailureDetail();
  near->Configure(LineSettings{});
  far->Configure(LineSettings{});
  const std::string sent = "$01M\r";
  ASSERT_TRUE(near->Write(reinterpret_cast<const uint8_t*>(sent.data()), sent.size()));
  std::string got;
  while (got.size() < sent.size() && far->WaitForInput(std::chrono::seconds(10))) {
    uint8_t buffer[64];
    const size_t n = far->Read(buffer, sizeof buffer);
    got.append(reinterpret_cast<const char*>(buffer), n);
  }
  EXPECT_EQ(got, sent);

  // A third program on an end already in use is still refused.
  auto third = MakeSystemSerialDevice();
  EXPECT_FALSE(third->Open(FromUtf8(a), why));
  EXPECT_EQ(why, OpenError::kBusy);
  near->Close();
  far->Close();
  Stop(socat);
  fs::remove_all(pattern);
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
    OpenError why = OpenError::kNone;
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
    OpenError why = OpenError::kNone;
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
    OpenError why = OpenError::kNone;
    const bool ok = device->Open(FromUtf8(line.slave_path()), why);
    const std::string detail = device->FailureDetail();
    [[maybe_unused]] ssize_t w = write(out[1], detail.data(), detail.size());
    _exit(ok ? 0 : why == OpenError::kBusy ? 1 : 3);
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
  OpenError why = OpenError::kNone;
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
