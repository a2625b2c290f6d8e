// SPDX-License-Identifier: GPL-3.0-or-later
// Both exchanges against the simulated line's devices, with its faults: slow,
// partial, noisy and flooding devices, and a line that hangs up.

#include <gtest/gtest.h>

#include <chrono>

#include "codec/frame_text.h"
#include "codec/modbus_frame.h"
#include "pty_peer.h"
#include "serial/serial_port.h"
#include "sim/simulated_line.h"

namespace qelmor::testing {
namespace {

using std::chrono::milliseconds;

// Builds a request for slave 1 as frame text, through the same BuildRequest used by the consoles.
std::u16string Request(int function, int address, int quantity, const std::u16string& data) {
  std::u16string frame;
  BuildRequest(frame, 1, function, address, quantity, data, u"16进制");
  return frame;
}

// Grows the bytes by two, lets AppendCrc fill them from the CRC of the earlier bytes, and returns
// frame text that can be compared with reply.
std::u16string WithCrc(std::vector<uint8_t> bytes) {
  bytes.resize(bytes.size() + 2);
  AppendCrc(bytes.data(), static_cast<uint16_t>(bytes.size() - 2));
  return FrameText(bytes.data(), bytes.size());
}

class SimulatedLineExchange : public ::testing::Test {
 protected:
  // Both devices are added before Start: a character module at address 0x01 and Modbus slave 1.
  // Then the line's device path is listed and opened at 9600 8N1, so every test starts with an
  // open port.
  void SetUp() override {
    ASSERT_TRUE(line.is_open()) << line.error().message();
    module = &line.AddCharacterDevice(0x01);
    slave = &line.AddModbusDevice(1);
    ASSERT_TRUE(line.Start());
    name = ListPty(port.ports, line.device_path());
    ASSERT_TRUE(port.Open(name, EightNoneOne(9600)));
  }

  // Text and Hex both write into the fixture's single reply, so each check reads the latest
  // exchange's result.
  TextResult Text(const std::u16string& command) { return port.SendText(command, reply); }
  HexResult Hex(const std::u16string& frame) { return port.SendHex(frame, reply); }

  sim::SimulatedLine line;
  sim::CharacterDevice* module = nullptr;
  sim::ModbusDevice* slave = nullptr;
  SerialPort port;
  std::u16string name;
  std::u16string reply;
};

TEST_F(SimulatedLineExchange, CharacterModule) {
  ASSERT_EQ(Text(u"$01M"), TextResult::kReply);
  EXPECT_EQ(reply, u"!017017\r");
  ASSERT_EQ(Text(u"$01X"), TextResult::kReply);
  EXPECT_EQ(reply, u"?01\r");
  reply = u"kept";
  // No device has address 02, so the queue stays empty and the reply is kept.
  EXPECT_EQ(Text(u"$02M"), TextResult::kNothingReceived);
  EXPECT_EQ(reply, u"kept");

  // The module takes a new address and answers there only.
  ASSERT_EQ(Text(u"%0105080600"), TextResult::kReply);
  EXPECT_EQ(reply, u"!05\r");
  EXPECT_EQ(Text(u"$01M"), TextResult::kNothingReceived);
  ASSERT_EQ(Text(u"$05M"), TextResult::kReply);
  EXPECT_EQ(reply, u"!057017\r");
}

TEST_F(SimulatedLineExchange, ModbusSlave) {
  ASSERT_EQ(Hex(Request(3, 7, 2, u"")), HexResult::kWritten);
  // Reading two registers from 7 returns the values 7 and 8 here.
  EXPECT_EQ(reply, WithCrc({0x01, 0x03, 0x04, 0x00, 0x07, 0x00, 0x08}));

  const std::u16string write = Request(6, 20, 1, u"beef");
  ASSERT_EQ(Hex(write), HexResult::kWritten);
  // Writing a single register echoes the request frame, and the register then holds 0xBEEF.
  EXPECT_EQ(reply, write);
  EXPECT_EQ(slave->holding_register(20), 0xBEEF);

  // Ten coils from 100 are written. The low bit of 0xCD sets coil 100, its next bit clears 101,
  // and 0x01 sets coil 108.
  ASSERT_EQ(Hex(Request(15, 100, 10, u"CD01")), HexResult::kWritten);
  EXPECT_EQ(reply, WithCrc({0x01, 0x0F, 0x00, 0x64, 0x00, 0x0A}));
  EXPECT_TRUE(slave->coil(100));
  EXPECT_FALSE(slave->coil(101));
  EXPECT_TRUE(slave->coil(108));

  // Function 4 is not built; typed by hand it reaches the slave all the same.
  ASSERT_EQ(Hex(WithCrc({0x01, 0x04, 0x00, 0x02, 0x00, 0x01})), HexResult::kWritten);
  EXPECT_EQ(reply, WithCrc({0x01, 0x04, 0x02, 0x80, 0x02}));
}

TEST_F(SimulatedLineExchange, SlowDevicesAreSilentAndTheirLateRepliesPurged) {
  // A 400 ms delay outlasts the 200 ms first wait, so the reply is not seen. The sleep lets it
  // land in the input queue, where the next exchange's purge discards it.
  module->set_faults({.delay = milliseconds(400)});
  reply = u"kept";
  EXPECT_EQ(Text(u"$01M"), TextResult::kNothingReceived);
  EXPECT_EQ(reply, u"kept");
  std::this_thread::sleep_for(milliseconds(400));  // the late reply waits in our queue
  module->set_faults({});
  ASSERT_EQ(Text(u"$01M"), TextResult::kReply);
  EXPECT_EQ(reply, u"!017017\r");

  // A 450 ms delay outlasts the hex exchange's fixed 300 ms wait. Another 300 ms later the late
  // frame is queued, and the purge before the register 1 request removes it.
  slave->set_faults({.delay = milliseconds(450)});
  reply = u"kept";
  EXPECT_EQ(Hex(Request(3, 0, 1, u"")), HexResult::kWritten);
  EXPECT_EQ(reply, u"kept");
  std::this_thread::sleep_for(milliseconds(300));
  slave->set_faults({});
  ASSERT_EQ(Hex(Request(3, 1, 1, u"")), HexResult::kWritten);
  EXPECT_EQ(reply, WithCrc({0x01, 0x03, 0x02, 0x00, 0x01}));
}

TEST_F(SimulatedLineExchange, PartialAndNoisyReplies) {
  // partial = 3 delivers only the first 3 bytes of the reply, and the exchange still counts as a
  // reply.
  module->set_faults({.partial = 3});
  ASSERT_EQ(Text(u"$01M"), TextResult::kReply);
  EXPECT_EQ(reply, u"!01");

  // Six noise bytes come before the full reply. Every byte maps either below 0x80 or to 0xFF80 and
  // up.
  module->set_faults({.garbage = 6});
  ASSERT_EQ(Text(u"$01M"), TextResult::kReply);
  ASSERT_EQ(reply.size(), 6u + 8u);
  EXPECT_EQ(reply.substr(6), u"!017017\r");
  for (char16_t c : reply) EXPECT_TRUE(c < 0x80 || c >= 0xFF80);
}

TEST_F(SimulatedLineExchange, FloodEndsAtMaxNumPolls) {
  // The flood keeps the queue growing, so polling stops at max_polls 5, and the reply holds flood
  // bytes even though no device has address 02.
  port.max_polls = 5;
  port.show_poll_count = true;
  int shown = -1;
  port.set_poll_notifier([&](int polls) { shown = polls; });
  // Slow enough that the terminal's 4 KiB input buffer does not fill.
  line.StartFlood(5000);
  ASSERT_EQ(Text(u"$02M"), TextResult::kReply);
  line.StopFlood();
  EXPECT_EQ(shown, 5);
  EXPECT_FALSE(reply.empty());
}

TEST_F(SimulatedLineExchange, HangUpFailsWritesAndTheNextLineOpens) {
  // After the hang-up, both kinds of exchange fail on the write and leave the reply as it was.
  line.HangUp();
  reply = u"kept";
  EXPECT_EQ(Text(u"$01M"), TextResult::kWriteFailed);
  EXPECT_EQ(Hex(Request(3, 0, 1, u"")), HexResult::kWriteFailed);
  EXPECT_EQ(reply, u"kept");
  port.Close();

  sim::SimulatedLine next;
  ASSERT_TRUE(next.is_open());
  // This module is given "7060", which appears in its identification reply in place of 7017.
  next.AddCharacterDevice(0x01, "7060");
  ASSERT_TRUE(next.Start());
  ASSERT_TRUE(port.Open(ListPty(port.ports, next.device_path()), EightNoneOne(9600)));
  ASSERT_EQ(Text(u"$01M"), TextResult::kReply);
  EXPECT_EQ(reply, u"!017060\r");
}

}  // namespace
}  // namespace qelmor::testing
