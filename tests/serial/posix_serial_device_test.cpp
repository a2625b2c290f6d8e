// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX serial device on its own: exclusive use across processes, what
// it refuses to open, bounded writes, purge, reads that never wait.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "codec/utf8.h"
#include "pty_peer.h"
#include "serial/port_paths.h"
#include "serial/serial_device.h"
#include "sim/pseudo_terminal.h"

namespace qelmor::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Converts UTF-8 text to the UTF-16 form that Open takes.
std::u16string Path(const std::string& path) {
  return FromUtf8(path);
}

// Waits until `device` reports `count` queued bytes (input crosses the pty
// asynchronously); bounded.
bool WaitQueued(SerialDevice& device, size_t count) {
  // Polls up to 200 times, 5 ms apart, so it gives up after about one second.
  for (int i = 0; i < 200; ++i) {
    if (device.QueuedBytes() >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Port n maps to /dev/ttyS(n-1): COM1 is ttyS0 and COM99 is ttyS98.
TEST(PosixSerialDevice, StandardPortPaths) {
  EXPECT_EQ(StandardPortPath(1), u"/dev/ttyS0");
  EXPECT_EQ(StandardPortPath(10), u"/dev/ttyS9");
  EXPECT_EQ(StandardPortPath(99), u"/dev/ttyS98");
  EXPECT_EQ(ScannedPortPrefix(), u"/dev/");
}

TEST(PosixSerialDevice, RefusesWhatIsNoPort) {
  auto device = MakeSystemSerialDevice();
  OpenError why = OpenError::kNone;
  // An empty path and a missing node both report kNotFound, not kOther.
  EXPECT_FALSE(device->Open(u"", why));
  EXPECT_EQ(why, OpenError::kNotFound);
  EXPECT_FALSE(device->Open(u"/dev/qelmor-no-such-port", why));
  EXPECT_EQ(why, OpenError::kNotFound);

  // A regular file is not a port and is never written to.
  char file[] = "/tmp/qelmor-not-a-port-XXXXXX";
  const int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_FALSE(device->Open(Path(file), why));
  EXPECT_EQ(why, OpenError::kOther);
  EXPECT_EQ(device->FailureDetail(), "这不是串口/This is not a serial port");
  // After a failed open there is no handle, so Write fails and the file below stays empty.
  EXPECT_FALSE(device->Write(reinterpret_cast<const uint8_t*>("x"), 1));
  std::ifstream in(file);
  EXPECT_EQ(in.peek(), std::ifstream::traits_type::eof());
  unlink(file);

  // A device that is no terminal is refused for that, however many
  // processes hold it, and never opened.
  for (const char16_t* path : {u"/dev/null", u"/dev/zero"}) {
    // Terminal checks reject these devices before any holder lookup, so the reason given is "not a
    // serial port", not busy.
    EXPECT_FALSE(device->Open(path, why));
    EXPECT_EQ(why, OpenError::kOther);
    EXPECT_EQ(device->FailureDetail(), "这不是串口/This is not a serial port");
  }
}

// The child opens the port and reports back on `ready`, then holds it until a byte comes on
// `release`. The parent's open must fail with kBusy while the child holds the port.
TEST(PosixSerialDevice, PortOpenInAnotherProcessIsBusy) {
  sim::PseudoTerminal pty;
  ASSERT_TRUE(pty.is_open());
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another qelmor holding the port until told to let go.
    auto device = MakeSystemSerialDevice();
    OpenError why = OpenError::kNone;
    const char opened = device->Open(Path(pty.slave_path()), why) ? '1' : '0';
    // Exit codes 2 and 3 set pipe failures apart from a normal exit.
    if (write(ready[1], &opened, 1) != 1) _exit(2);
    char go;
    if (read(release[0], &go, 1) != 1) _exit(3);
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  // Runs on every way out of the test, including a failed ASSERT. Closing the write end makes the
  // child's read return 0. It then gets up to 2 s (200 × 10 ms) to exit before SIGKILL, so no
  // child outlives the test.
  struct Reaper {
    pid_t pid;
    int fd;
    ~Reaper() {
      close(fd);  // the child's read ends
      int status = 0;
      for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  } reaper{child, release[1]};

  // '1' means the child really holds the port; the wait is capped at 5 s.
  ASSERT_EQ(ReadFor(ready[0], 1, 5000), Bytes{'1'});
  close(ready[0]);

  auto device = MakeSystemSerialDevice();
  OpenError why = OpenError::kNone;
  EXPECT_FALSE(device->Open(Path(pty.slave_path()), why));
  EXPECT_EQ(why, OpenError::kBusy);

  // The child's exit releases the port asynchronously, so the open is retried for up to 2 s.
  ASSERT_EQ(write(release[1], "x", 1), 1);
  bool reopened = false;
  for (int i = 0; i < 200 && !reopened; ++i) {
    reopened = device->Open(Path(pty.slave_path()), why);
    if (!reopened) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(reopened);
  EXPECT_EQ(why, OpenError::kNone);
}

TEST(PosixSerialDevice, PurgeDiscardsAndReadTakesOnlyWhatIsQueued) {
  sim::PseudoTerminal pty;
  ASSERT_TRUE(pty.is_open());
  auto device = MakeSystemSerialDevice();
  OpenError why = OpenError::kNone;
  ASSERT_TRUE(device->Open(Path(pty.slave_path()), why));
  device->Configure(LineSettings{});

  // Bytes written to the master reach the slave asynchronously. Waiting until all of them are
  // queued makes Purge discard the whole write; otherwise late bytes could show up after the
  // purge.
  ASSERT_TRUE(WriteAll(pty.master_fd(), BytesOf("stale")));
  ASSERT_TRUE(WaitQueued(*device, 5));
  device->Purge();
  EXPECT_EQ(device->QueuedBytes(), 0u);

  ASSERT_TRUE(WriteAll(pty.master_fd(), BytesOf("abc")));
  ASSERT_TRUE(WaitQueued(*device, 3));
  uint8_t buffer[16] = {};
  const auto start = Clock::now();
  // The second Read must return 0 at once rather than block for the rest of the buffer.
  EXPECT_EQ(device->Read(buffer, sizeof buffer), 3u);
  EXPECT_EQ(device->Read(buffer + 3, sizeof buffer - 3), 0u);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));  // never waits for more
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), "abc");
}

TEST(PosixSerialDevice, StuckLineFailsTheWriteWithinItsBoundAndCloseIsQuick) {
  sim::PseudoTerminal pty;
  ASSERT_TRUE(pty.is_open());
  auto device = MakeSystemSerialDevice();
  OpenError why = OpenError::kNone;
  ASSERT_TRUE(device->Open(Path(pty.slave_path()), why));
  device->Configure(LineSettings{});

  // Nobody reads the master: fill the line until it takes no more (room
  // frees up once more as the pty moves its buffers along, so retry a while).
  const int filler = open(pty.slave_path().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(filler, 0);
  const std::vector<uint8_t> block(4096, 0x55);
  // Stops after 10 refusals in a row, 20 ms apart, or after 10000 tries in all.
  for (int refused = 0, i = 0; refused < 10 && i < 10000; ++i) {
    if (write(filler, block.data(), block.size()) > 0) {
      refused = 0;
    } else {
      ++refused;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  close(filler);

  const uint8_t byte = 0x0D;
  auto start = Clock::now();
  // The failed write must take at least WriteTimeout(1), less 10 ms of slack, and at most 2 s more
  // than that.
  EXPECT_FALSE(device->Write(&byte, 1));
  const auto took = Clock::now() - start;
  EXPECT_GE(took, WriteTimeout(1) - std::chrono::milliseconds(10));
  EXPECT_LT(took, WriteTimeout(1) + std::chrono::seconds(2));

  start = Clock::now();
  // Close must not wait for the stuck output to drain.
  device->Close();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

TEST(PosixSerialDevice, HungUpDeviceFailsEveryCallQuickly) {
  sim::PseudoTerminal pty;
  ASSERT_TRUE(pty.is_open());
  auto device = MakeSystemSerialDevice();
  OpenError why = OpenError::kNone;
  ASSERT_TRUE(device->Open(Path(pty.slave_path()), why));
  device->Configure(LineSettings{});
  // After the hang-up, every call below must fail or return empty, and all of them together must
  // finish within a second.
  pty.HangUp();

  const auto start = Clock::now();
  const uint8_t bytes[] = {0x24, 0x0D};
  EXPECT_FALSE(device->Write(bytes, sizeof bytes));
  // A zero-length write also reports failure on a hung-up device.
  EXPECT_FALSE(device->Write(bytes, 0));
  device->Purge();
  EXPECT_EQ(device->QueuedBytes(), 0u);
  uint8_t buffer[4];
  EXPECT_EQ(device->Read(buffer, sizeof buffer), 0u);
  device->Close();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
}  // namespace qelmor::testing
