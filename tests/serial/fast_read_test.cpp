// SPDX-License-Identifier: GPL-3.0-or-later
// The fast read over the simulated line: the same replies as the fixed waits,
// the exchange ending at the reply's last byte, silence given up at the
// response time-out, and faults bounded by the fixed waits.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "codec/modbus_frame.h"
#include "pty_peer.h"
#include "serial/serial_port.h"
#include "sim/simulated_line.h"

namespace qelmor::testing {
namespace {

using std::chrono::milliseconds;
using Steady = std::chrono::steady_clock;

std::u16string Request(int slave, int function, int address, int quantity) {
  std::u16string frame;
  BuildRequest(frame, slave, function, address, quantity, u"", u"16进制");
  return frame;
}

class FastRead : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(line.is_open()) << line.error().message();
    line.AddCharacterDevice(0x01);
    line.AddModbusDevice(1);
    ASSERT_TRUE(line.Start());
    ASSERT_TRUE(port.Open(ListPty(port.ports, line.device_path()), EightNoneOne(9600)));
    port.fast_read = true;
  }

  // The exchange's result; `took` its wall time.
  TextResult Text(const std::u16string& command) {
    const auto start = Steady::now();
    const TextResult result = port.SendText(command, reply);
    took = std::chrono::duration_cast<milliseconds>(Steady::now() - start);
    return result;
  }
  HexResult Hex(const std::u16string& frame) {
    const auto start = Steady::now();
    const HexResult result = port.SendHex(frame, reply);
    took = std::chrono::duration_cast<milliseconds>(Steady::now() - start);
    return result;
  }

  sim::SimulatedLine line;
  SerialPort port;
  std::u16string reply;
  milliseconds took{0};
};

// The margins are wide: a busy machine (or a sanitizer) may hold any thread
// for tens of milliseconds. What matters is ending well before the fixed wait.
TEST_F(FastRead, EndsAtTheReplysLastByte) {
  port.response_timeout_ms = 1000;
  port.first_wait_ms = 500;  // the fixed waits would take 518 ms at least
  ASSERT_EQ(Text(u"$01M"), TextResult::kReply);
  EXPECT_EQ(reply, u"!017017\r");
  EXPECT_LT(took, milliseconds(400));
  ASSERT_TRUE(port.last_reply_time());
  EXPECT_LT(*port.last_reply_time(), milliseconds(400));

  ASSERT_EQ(Hex(Request(1, 3, 7, 2)), HexResult::kWritten);
  EXPECT_EQ(reply.substr(0, 21), u"01 03 04 00 07 00 08 ");
  EXPECT_EQ(reply.size(), 9u * 3);  // and its CRC
  EXPECT_LT(took, milliseconds(250));
}

TEST_F(FastRead, SilenceEndsAtTheResponseTimeOut) {
  port.response_timeout_ms = 40;
  reply = u"kept";
  EXPECT_EQ(Text(u"$07M"), TextResult::kNothingReceived);
  EXPECT_EQ(reply, u"kept");
  EXPECT_GE(took, milliseconds(40));
  EXPECT_LT(took, milliseconds(180));
  EXPECT_FALSE(port.last_reply_time());

  EXPECT_EQ(Hex(Request(9, 3, 0, 1)), HexResult::kWritten);
  EXPECT_EQ(reply, u"kept");
  EXPECT_GE(took, milliseconds(40));
}

TEST_F(FastRead, FixedWaitsBoundWhatNeverCompletes) {
  // A reply cut short never completes: the fixed 300 ms end the exchange and
  // what came is returned, as without the fast read.
  sim::Faults faults;
  faults.partial = 4;
  line.set_faults(faults);
  ASSERT_EQ(Hex(Request(1, 3, 0, 1)), HexResult::kWritten);
  EXPECT_EQ(reply, u"01 03 02 00 ");
  EXPECT_GE(took, milliseconds(SerialPort::kHexReplyWait));

  // A frame typed by hand that is not a request is not judged either.
  line.set_faults({});
  ASSERT_EQ(Hex(u"01 03 00 00 00 01 "), HexResult::kWritten);
  EXPECT_GE(took, milliseconds(90));

  // A late reply beyond the time-out is silence, as a late one is for the fixed waits.
  faults = {};
  faults.delay = milliseconds(250);
  line.set_faults(faults);
  reply.clear();
  EXPECT_EQ(Text(u"$01M"), TextResult::kNothingReceived);
  EXPECT_LT(took, milliseconds(240));
}

TEST_F(FastRead, OffKeepsTheFixedWaits) {
  port.fast_read = false;
  ASSERT_EQ(Hex(Request(1, 3, 0, 1)), HexResult::kWritten);
  EXPECT_EQ(reply.substr(0, 15), u"01 03 02 00 00 ");
  EXPECT_GE(took, milliseconds(SerialPort::kHexReplyWait));
  ASSERT_EQ(Text(u"$01M"), TextResult::kReply);
  EXPECT_GE(took, milliseconds(port.first_wait_ms + port.poll_interval_ms));
}

// qelmor-sim --pace: request and reply take their wire time at the rate the
// port set (10 bits a character at 8N1), and the fast read ends right after.
TEST_F(FastRead, PacedLineTakesTheWireTimeOfTheRateSet) {
  line.set_pace(true);
  const std::u16string read4 = Request(1, 3, 0, 4);  // 8 bytes out, 13 back
  ASSERT_EQ(Hex(read4), HexResult::kWritten);                          // 9600 baud: 21.9 ms on the wire
  EXPECT_EQ(reply.size(), 13u * 3);
  EXPECT_GE(took, milliseconds(21));
  ASSERT_TRUE(port.last_reply_time());
  EXPECT_GE(*port.last_reply_time(), milliseconds(13));

  port.Close();
  ASSERT_TRUE(port.Open(ListPty(port.ports, line.device_path()), EightNoneOne(115200)));  // 115200
  port.fast_read = true;
  // The simulator looks for a client again every 20 ms while nobody has the
  // line open; that pause is not the line's time.
  std::this_thread::sleep_for(milliseconds(50));
  ASSERT_EQ(Hex(read4), HexResult::kWritten);
  EXPECT_EQ(reply.size(), 13u * 3);
  EXPECT_LT(took, milliseconds(21));
}

TEST_F(FastRead, HangUpEndsTheWaitAtOnce) {
  port.response_timeout_ms = 5000;
  port.first_wait_ms = 500;
  line.HangUp();
  const TextResult result = Text(u"$01M");
  EXPECT_TRUE(result == TextResult::kWriteFailed || result == TextResult::kNothingReceived);
  EXPECT_LT(took, milliseconds(400));
}

}  // namespace
}  // namespace qelmor::testing
