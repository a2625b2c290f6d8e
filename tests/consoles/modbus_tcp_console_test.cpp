// SPDX-License-Identifier: GPL-3.0-or-later
// The consoles on a Modbus TCP server: the Modbus console frames, shows and
// decodes MBAP frames; the character console refuses the port.

#include <gtest/gtest.h>

#include <string>

#include "consoles/character_console.h"
#include "consoles/console_messages.h"
#include "consoles/modbus_console.h"
#include "fake_line.h"

namespace qelmor {
namespace {

using testing::FakeLine;
using testing::FakeDevice;
using testing::FixedTime;
using testing::NoSleep;

// The reply to a read of two registers (10, 11) under `tid`.
std::string ReadReply(const std::string& tid) {
  return tid + std::string("\x00\x00\x00\x07\x01\x03\x04\x00\x0A\x00\x0B", 11);
}

class ModbusTcpConsoleTest : public ::testing::Test {
 protected:
  ModbusTcpConsoleTest() {
    port.OpenPath(u"modbus-tcp://gateway", EightNoneOne(9600));
    // The server answers with the request's own transaction id.
    line->answer = [this](const std::string& request) { return answer(request.substr(0, 2)); };
  }

  std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
  SerialPort port{std::make_unique<FakeDevice>(line), std::make_unique<NoSleep>()};
  ModbusConsole console{port, FixedTime};
  std::function<std::string(const std::string& tid)> answer = ReadReply;
};

TEST_F(ModbusTcpConsoleTest, SendsUnderMbapAndShowsTheFrameAsSent) {
  ASSERT_TRUE(port.modbus_tcp());
  ExchangeOutcome outcome = console.Send(u"01 03 00 00 00 02", 1);
  EXPECT_EQ(outcome.result, ExchangeResult::kWritten);
  EXPECT_EQ(line->writes.back(), std::string("\x00\x01\x00\x00\x00\x06\x01\x03\x00\x00\x00\x02", 12));
  EXPECT_EQ(outcome.response, u"000A 000B ");
  EXPECT_EQ(console.record().line(0),
            u"2023-09-14 08:05:09 发送/Send：00 01 00 00 00 06 01 03 00 00 00 02  回复/Reply：000A "
            u"000B \r\n");
  // The next request counts on; Data shows the reply as received, header and all.
  outcome = console.Send(u"01 03 00 00 00 02", 0);
  EXPECT_EQ(line->writes.back().substr(0, 2), std::string("\x00\x02", 2));
  EXPECT_EQ(outcome.response, u"00 02 00 00 00 07 01 03 04 00 0a 00 0b ");
  // Another format decodes the last reply again, from its PDU.
  EXPECT_EQ(console.ReshowReply(4), u"720906 ");
  EXPECT_EQ(console.ReshowReply(2), u"00010 00011 ");
}

TEST_F(ModbusTcpConsoleTest, RepliesOfOtherTransactionsAreSkipped) {
  // An earlier request's late reply comes first, with other values.
  answer = [](const std::string& tid) {
    return std::string("\x7f\x7f\x00\x00\x00\x05\x01\x03\x02\xde\xad", 11) + ReadReply(tid);
  };
  const ExchangeOutcome outcome = console.Send(u"01 03 00 00 00 02", 1);
  EXPECT_EQ(outcome.response, u"000A 000B ");
  // Only the stale one: nothing came for this request.
  answer = [](const std::string&) {
    return std::string("\x7f\x7f\x00\x00\x00\x05\x01\x03\x02\xde\xad", 11);
  };
  const ExchangeOutcome none = console.Send(u"01 03 00 00 00 02", 1);
  EXPECT_EQ(none.response, u"");
  EXPECT_EQ(console.record().line(0),
            u"2023-09-14 08:05:09 发送/Send：00 02 00 00 00 06 01 03 00 00 00 02  回复/Reply：\r\n");
}

TEST_F(ModbusTcpConsoleTest, FaultyRepliesAreNamed) {
  struct Case {
    std::string body;  // after the transaction id
    std::u16string response;
    std::u16string mark;
  };
  const Case cases[] = {
      {std::string("\x00\x00\x00\x03\x01\x83\x02", 7),
       u"异常/Exception 02：非法数据地址/Illegal data address", u"[异常/Exception 02]"},
      {std::string("\x00\x01\x00\x07\x01\x03\x04\x00\x0A\x00\x0B", 11),
       u"回复错误/Bad reply：MBAP头错误/Bad MBAP header", u"[MBAP头错误/Bad MBAP header]"},
      {std::string("\x00\x00\x00\x07\x02\x03\x04\x00\x0A\x00\x0B", 11),
       u"回复错误/Bad reply：从站地址不符/Wrong slave address", u"[从站地址不符/Wrong slave address]"},
  };
  for (const Case& c : cases) {
    answer = [&c](const std::string& tid) { return tid + c.body; };
    const ExchangeOutcome outcome = console.Send(u"01 03 00 00 00 02", 1);
    EXPECT_EQ(outcome.response, c.response);
    const std::u16string recorded(console.record().line(0));
    EXPECT_NE(recorded.find(c.mark), std::u16string::npos);
  }
}

TEST_F(ModbusTcpConsoleTest, AFrameWithAnRtuCrcIsRefusedUnsent) {
  const ExchangeOutcome outcome = console.Send(u"01 03 00 00 00 02 c4 0b", 1);
  EXPECT_EQ(outcome.message, kRtuCrcOnModbusTcp);
  EXPECT_TRUE(line->writes.empty());
  ASSERT_TRUE(console.Continue(u"300").started);
  EXPECT_TRUE(console.Tick(u"01 03 00 00 00 02 c4 0b", 1).loop_stopped);
  EXPECT_TRUE(line->writes.empty());
}

TEST_F(ModbusTcpConsoleTest, TheCharacterConsoleNeedsASerialLine) {
  CharacterConsole characters(port, FixedTime);
  EXPECT_EQ(characters.Send(u"$01M").message, kNeedsSerialLine);
  ASSERT_TRUE(characters.Continue(u"1000").started);
  const ExchangeOutcome tick = characters.Tick(u"$01M");
  EXPECT_TRUE(tick.loop_stopped);
  EXPECT_EQ(tick.message, kNeedsSerialLine);
  EXPECT_TRUE(line->writes.empty());
}

TEST(ModbusTcpRequestText, BuildsUnitAndPduWithoutCrc) {
  EXPECT_EQ(ModbusConsole::RequestText(1, 3, 0, 2, u"", u"HEX", true).text, u"01 03 00 00 00 02 ");
  EXPECT_EQ(ModbusConsole::RequestText(1, 6, 1, 1, u"0003", u"16进制", true).text,
            u"01 06 00 01 00 03 ");
  // Unit 0 and 255 are read as typed; on a serial line 0 is a broadcast.
  EXPECT_EQ(ModbusConsole::RequestText(0, 3, 0, 1, u"", u"HEX", true).text, u"00 03 00 00 00 01 ");
  EXPECT_EQ(ModbusConsole::RequestText(255, 3, 0, 1, u"", u"HEX", true).text,
            u"ff 03 00 00 00 01 ");
  EXPECT_EQ(ModbusConsole::RequestText(0, 3, 0, 1, u"", u"HEX").problem,
            RequestProblem::kBroadcastRead);
  EXPECT_EQ(ModbusConsole::RequestText(1, 3, 0, 126, u"", u"HEX", true).problem,
            RequestProblem::kQuantityOutOfRange);
  EXPECT_EQ(ModbusConsole::RequestText(1, 7, 0, 1, u"", u"HEX", true).text, u"");
}

}  // namespace
}  // namespace qelmor
