// SPDX-License-Identifier: GPL-3.0-or-later
// A device that sends without end: every exchange still ends on time with a
// bounded reply, memory stays bounded, and once the flood stops the next
// exchange starts clean because it purges what piled up.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fault_support.h"
#include "live_heap.h"

namespace qelmor::testing {
namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Generous: these bound a hang or a runaway read, they do not time the code.
constexpr milliseconds kMargin{1500};
// A reply holds at most what the terminal's input queue held.
constexpr size_t kMaxReplyBytes = 64 * 1024;
constexpr size_t kMaxHeapGrowth = 1024 * 1024;

class Flood : public ::testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(line.is_open());
    line.AddCharacterDevice(0x01, "7017");
    line.AddModbusDevice(1);
    line.set_recording(false);
    ASSERT_TRUE(line.Start());
    ASSERT_TRUE(OpenOnLine(*port, line));
    port->first_wait_ms = 50;
    port->poll_interval_ms = 10;
    port->max_polls = 20;
  }

  sim::SimulatedLine line;
  std::unique_ptr<SerialPort> port = MakePort();
};

TEST_P(Flood, ExchangesEndOnTimeAndTheNextOnePurgesTheRest) {
  const milliseconds text_bound{port->first_wait_ms + port->max_polls * port->poll_interval_ms};
  const milliseconds hex_bound{SerialPort::kHexReplyWait};
  line.StartFlood(GetParam());
  std::this_thread::sleep_for(milliseconds(50));

  const size_t heap_before = LiveHeapBytes();
  ResetPeakHeap();
  for (int round = 0; round < 5; ++round) {
    std::u16string reply;
    auto start = Steady::now();
    EXPECT_EQ(port->SendText(u"$02M", reply), TextResult::kReply);
    EXPECT_LT(Steady::now() - start, text_bound + kMargin);
    EXPECT_FALSE(reply.empty());
    EXPECT_LE(reply.size(), kMaxReplyBytes);

    reply.clear();
    start = Steady::now();
    EXPECT_EQ(port->SendHex(u"02 03 00 00 00 01 84 39 ", reply), HexResult::kWritten);
    EXPECT_LT(Steady::now() - start, hex_bound + kMargin);
    EXPECT_FALSE(reply.empty());
    EXPECT_LE(reply.size(), 3 * kMaxReplyBytes);
  }
  EXPECT_LT(PeakHeapBytes() - heap_before, kMaxHeapGrowth);
  EXPECT_LT(LiveHeapBytes(), heap_before + kMaxHeapGrowth);

  // What the flood left in the queue goes with the next exchange's purge.
  port->first_wait_ms = 200;
  port->poll_interval_ms = 18;
  line.StopFlood();
  std::this_thread::sleep_for(milliseconds(200));
  std::u16string reply;
  ASSERT_EQ(port->SendText(u"$01M", reply), TextResult::kReply);
  EXPECT_EQ(reply, u"!017017\r");
  std::this_thread::sleep_for(milliseconds(100));
  reply.clear();
  ASSERT_EQ(port->SendHex(u"01 03 00 00 00 01 84 0a ", reply), HexResult::kWritten);
  EXPECT_EQ(reply, u"01 03 02 00 00 b8 44 ");
}

// Slow enough that the queue grows at every poll (the poll limit ends the
// read), and as fast as the line goes (the terminal's queue fills up).
INSTANTIATE_TEST_SUITE_P(Rates, Flood, ::testing::Values(2000u, 1000000u));

}  // namespace
}  // namespace qelmor::testing
