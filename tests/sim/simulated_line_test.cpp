// SPDX-License-Identifier: GPL-3.0-or-later
// The line itself: its record of the wire, its thread, its descriptors.

#include "sim/simulated_line.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/times.h>

#include "line_fixture.h"

namespace qelmor::sim::testing {
namespace {

using LineRecordTest = LineTest;

// The count also includes "." and ".." and the descriptor of the open directory; the offset is the
// same on each call, so comparing two counts cancels it.
std::size_t OpenDescriptors() {
  std::size_t count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}

// CPU time of the whole process, in milliseconds.
long CpuMilliseconds() {
  tms t{};
  times(&t);
  // Clock ticks are converted to milliseconds: at 100 ticks per second, 3 ticks give 30 ms, so the
  // resolution is one tick.
  return (t.tms_utime + t.tms_stime) * 1000 / sysconf(_SC_CLK_TCK);
}

TEST_F(LineRecordTest, RecordsEveryByteFromTheClient) {
  // 0x00 and 0xFF are included to show that bytes are recorded unchanged, not as text.
  const Bytes sent = {'$', '0', '1', 'M', '\r', 0x00, 0xFF, 0x42};
  ASSERT_TRUE(client_->Write(sent));
  ASSERT_TRUE(line_.WaitForReceived(sent.size(), milliseconds(3000)));
  EXPECT_EQ(line_.received(), sent);
  // A 20 ms wait for one byte more fails, so nothing extra was recorded.
  EXPECT_FALSE(line_.WaitForReceived(sent.size() + 1, milliseconds(20)));

  line_.ClearReceived();
  EXPECT_TRUE(line_.received().empty());
  EXPECT_EQ(line_.received_count(), 0u);
  ASSERT_TRUE(client_->Write("#01\r"));
  ASSERT_TRUE(line_.WaitForReceived(4, milliseconds(3000)));
  EXPECT_EQ(line_.received(), ToBytes("#01\r"));

  line_.set_recording(false);
  ASSERT_TRUE(client_->Write("#01\r"));
  // With recording off, the count keeps advancing (4 cleared-then-recorded bytes plus 4 new ones
  // give 8), but received() stays empty.
  ASSERT_TRUE(line_.WaitForReceived(8, milliseconds(3000)));
  EXPECT_TRUE(line_.received().empty());
}

TEST_F(LineRecordTest, RequestsWaitWhileStoppedAndAreServedAfterStart) {
  line_.Stop();
  EXPECT_FALSE(line_.running());
  ASSERT_TRUE(client_->Write("$01M\r"));
  // While stopped, the request waits in the pseudo-terminal unanswered, and it is served once
  // Start runs.
  EXPECT_TRUE(client_->ReadFor(milliseconds(50)).empty());
  ASSERT_TRUE(line_.Start());
  EXPECT_TRUE(line_.running());
  EXPECT_EQ(client_->ReadLine(), "!017017\r");
}

TEST_F(LineRecordTest, SurvivesAnyTermiosTheClientSets) {
  termios raw{};
  ASSERT_EQ(tcgetattr(client_->fd(), &raw), 0);
  // The speeds include B0, and each one is combined with 7-bit, odd-parity, two-stop framing; the
  // line must keep running through all of them.
  const speed_t speeds[] = {B0, B50, B300, B115200, B4000000};
  for (speed_t speed : speeds) {
    termios odd = raw;
    cfsetspeed(&odd, speed);
    odd.c_cflag = (odd.c_cflag & ~CSIZE) | CS7 | PARENB | PARODD | CSTOPB;
    ASSERT_EQ(tcsetattr(client_->fd(), TCSANOW, &odd), 0);
    ASSERT_TRUE(client_->Write("$01M\r"));
    // Replies under these settings are drained and not checked.
    client_->ReadFor(milliseconds(20));
  }
  // Cooked mode echoes what the line sends back to it.
  termios cooked = raw;
  cooked.c_lflag |= ICANON | ECHO | ECHOE | ISIG;
  cooked.c_lflag &= ~ECHOCTL;
  cooked.c_iflag |= ICRNL;
  cooked.c_oflag |= OPOST | ONLCR;
  ASSERT_EQ(tcsetattr(client_->fd(), TCSANOW, &cooked), 0);
  ASSERT_TRUE(client_->Write("$01M\r#01\r"));
  ASSERT_TRUE(client_->Write(WithCrc({1, 3, 0x00, 0x00, 0x00, 0x01})));
  std::this_thread::sleep_for(milliseconds(100));

  ASSERT_EQ(tcsetattr(client_->fd(), TCSANOW, &raw), 0);
  std::this_thread::sleep_for(milliseconds(30));
  // After returning to raw mode, the wait and the flush discard leftovers, so a fresh request is
  // checked alone.
  client_->Flush();
  EXPECT_TRUE(line_.running());
  EXPECT_EQ(Command("$01M"), "!017017\r");
}

TEST(SimulatedLine, SleepsWhenIdle) {
  SimulatedLine line;
  ASSERT_TRUE(line.is_open());
  line.AddModbusDevice(1);
  ASSERT_TRUE(line.Start());
  {
    // A client came and went, and left half a frame behind.
    PtyClient client(line.device_path());
    ASSERT_TRUE(client.Write(Bytes{0x01, 0x03, 0x00}));
    ASSERT_TRUE(line.WaitForReceived(3, milliseconds(3000)));
  }
  std::this_thread::sleep_for(milliseconds(50));
  // 50 ms to settle, then less than 30 ms of CPU over 300 ms shows the line is sleeping, not
  // polling.
  const long before = CpuMilliseconds();
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_LT(CpuMilliseconds() - before, 30);
}

TEST(SimulatedLine, LeavesNoDescriptorBehind) {
  const std::size_t before = OpenDescriptors();
  {
    SimulatedLine line;
    ASSERT_TRUE(line.is_open());
    line.AddCharacterDevice(0x01);
    ASSERT_TRUE(line.Start());
    PtyClient client(line.device_path());
    ASSERT_TRUE(client.Write("$01M\r"));
    EXPECT_EQ(client.ReadLine(), "!017017\r");
    // Busy at the end: a flood and a reply still waiting.
    line.set_faults({.delay = milliseconds(5000)});
    ASSERT_TRUE(client.Write("$01M\r"));
    line.StartFlood(10'000);
  }
  {
    SimulatedLine line;
    // A line hung up before Start refuses to start and still must release its descriptors.
    line.HangUp();
    EXPECT_FALSE(line.Start());
  }
  { SimulatedLine never_started; }
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace qelmor::sim::testing
