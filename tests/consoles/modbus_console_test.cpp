// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/modbus_console.h"

#include <gtest/gtest.h>

#include "consoles/console_messages.h"
#include "fake_line.h"

namespace qelmor {
namespace {

using testing::FakeLine;
using testing::FixedTime;
using testing::OpenFakePort;

constexpr char16_t kRequest[] = u"01 03 00 00 00 02 c4 0b ";
const std::string kReply("\x01\x03\x04\x00\x0A\x00\x0B\x9B\xF6", 9);

class ModbusConsoleTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
  std::unique_ptr<SerialPort> port = OpenFakePort(line);
  ModbusConsole console{*port, FixedTime};

  void Answer(std::string reply) {
    line->answer = [reply](const std::string&) { return reply; };
  }
};

TEST_F(ModbusConsoleTest, FormatSelectionDecidesResponseAndRecord) {
  Answer(kReply);
  struct Case {
    int format;
    bool response_changed;
    std::u16string reply;
  };
  for (const Case& c : {Case{0, true, u"01 03 04 00 0a 00 0b 9b f6 "}, Case{1, true, u"000A 000B "},
                        Case{4, true, u"720906 "}, Case{-1, false, u"01 03 04 00 0a 00 0b 9b f6 "},
                        Case{9, false, u"01 03 04 00 0a 00 0b 9b f6 "}}) {
    const ExchangeOutcome outcome = console.Send(kRequest, c.format);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.response_changed, c.response_changed) << c.format;
    if (c.response_changed) {
      EXPECT_EQ(outcome.response, c.reply) << c.format;
    }
    EXPECT_EQ(console.record().line(0), u"2023-09-14 08:05:09 发送/Send：" +
                                            std::u16string(kRequest) + u" 回复/Reply：" + c.reply +
                                            u"\r\n")
        << c.format;
  }
  EXPECT_EQ(line->writes.back(), std::string("\x01\x03\x00\x00\x00\x02\xc4\x0b", 8));
}

TEST_F(ModbusConsoleTest, TheRecordKeepsTheFormatOfEachReply) {
  Answer(kReply);
  for (int format : {4, 1, 0, -1}) {
    console.Send(kRequest, format);
    EXPECT_EQ(console.record().entry(0).format, format);
    EXPECT_EQ(console.record().entry(0).values, ModbusValueKind(format));
  }
}

TEST_F(ModbusConsoleTest, LineBreaksInTheFrameAreSpaces) {
  Answer(kReply);
  const ExchangeOutcome outcome = console.Send(u"01 03 00 00\r\n00 02 c4 0b", 1);
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(line->writes.back(), std::string("\x01\x03\x00\x00\x00\x02\xc4\x0b", 8));
  EXPECT_EQ(console.record().line(0),
            u"2023-09-14 08:05:09 发送/Send：01 03 00 00 00 02 c4 0b 回复/Reply：000A 000B \r\n");
}

TEST_F(ModbusConsoleTest, SilenceEmptiesTheResponseAndRecordsAnEmptyReply) {
  for (int format : {0, 2}) {
    const ExchangeOutcome outcome = console.Send(kRequest, format);
    EXPECT_TRUE(outcome.response_changed);
    EXPECT_EQ(outcome.response, u"");
    EXPECT_TRUE(outcome.recorded);
  }
  EXPECT_EQ(console.record().size(), 2u);
  EXPECT_EQ(console.record().line(0),
            u"2023-09-14 08:05:09 发送/Send：" + std::u16string(kRequest) + u" 回复/Reply：\r\n");
}

TEST_F(ModbusConsoleTest, RefusedOrFailedFramesStopTheLoopWithTheirMessage) {
  struct Case {
    std::u16string command;
    bool fail_writes;
    int result;
    std::u16string_view message;
  };
  for (const Case& c : {Case{u"01 0g 00", false, -2, kIllegalGroups},
                        Case{u"01 03 0", false, -1, kErrorSendingData},
                        Case{kRequest, true, 0, kTransmissionFailed}}) {
    line->fail_writes = c.fail_writes;
    const ExchangeOutcome send = console.Send(c.command, 0);
    EXPECT_EQ(send.result, c.result);
    EXPECT_EQ(send.message, c.message);
    ASSERT_TRUE(console.Continue(u"300").started);
    const ExchangeOutcome tick = console.Tick(c.command, 0);
    EXPECT_TRUE(tick.loop_stopped);
    EXPECT_EQ(tick.message, c.message);
    EXPECT_FALSE(console.loop_running());
  }
  EXPECT_TRUE(console.record().empty());
  EXPECT_TRUE(line->writes.empty());
}

TEST_F(ModbusConsoleTest, FaultyRepliesAreNamedAndMarkedNotDecoded) {
  const std::u16string head =
      u"2023-09-14 08:05:09 发送/Send：" + std::u16string(kRequest) + u" 回复/Reply：";
  struct Case {
    std::string reply;
    int format;
    std::u16string response;
    std::u16string recorded;
  };
  const std::u16string exception = u"01 83 02 c0 f1 ";
  const std::u16string bad_crc = u"01 03 04 00 0a 00 0b 2a 37 ";
  for (const Case& c : {
           Case{std::string("\x01\x83\x02\xc0\xf1", 5), 3,
                u"异常/Exception 02：非法数据地址/Illegal data address",
                exception + u"[异常/Exception 02]"},
           Case{std::string("\x01\x83\x02\xc0\xf1", 5), 0, exception,
                exception + u"[异常/Exception 02]"},
           Case{std::string("\x01\x03\x04\x00\x0A\x00\x0B\x2A\x37", 9), 1,
                u"回复错误/Bad reply：CRC错误/CRC error", bad_crc + u"[CRC错误/CRC error]"},
           Case{std::string("\x01\x03\x04\x00\x0A", 5), 2,
                u"回复错误/Bad reply：长度错误/Wrong length",
                u"01 03 04 00 0a [长度错误/Wrong length]"},
       }) {
    Answer(c.reply);
    const ExchangeOutcome outcome = console.Send(kRequest, c.format);
    EXPECT_EQ(outcome.response, c.response) << c.format;
    EXPECT_EQ(console.record().line(0), head + c.recorded + u"\r\n");
  }
  EXPECT_EQ(console.statistics().bad(), 4u);
  EXPECT_EQ(console.statistics().good(), 0u);

  // A frame typed without a CRC is no request: its reply is shown and recorded as it comes.
  Answer(std::string("\x01\x83\x02\xc0\xf1", 5));
  const ExchangeOutcome typed = console.Send(u"01 03 00 00 00 02 ", 1);
  EXPECT_EQ(typed.response, u"C0F1 ");  // decoded as today
  EXPECT_EQ(console.record().line(0).find(u"["), std::u16string::npos);
}

TEST_F(ModbusConsoleTest, StatisticsCountEveryWrittenExchangeUntilClear) {
  Answer(kReply);
  console.Send(kRequest, 1);
  Answer(std::string("\x01\x83\x01\x80\xf0", 5));
  console.Send(kRequest, 1);
  Answer("");
  console.Send(kRequest, 1);
  line->fail_writes = true;
  console.Send(kRequest, 1);  // not written: not an exchange of the line
  const LineStatistics& statistics = console.statistics();
  EXPECT_EQ(statistics.exchanges(), 3u);
  EXPECT_EQ(statistics.good(), 1u);
  EXPECT_EQ(statistics.bad(), 1u);
  EXPECT_EQ(statistics.no_reply(), 1u);
  EXPECT_TRUE(statistics.last_time().has_value());
  console.Clear();
  EXPECT_EQ(statistics.exchanges(), 0u);
  EXPECT_EQ(statistics.Text(), u"交换/Exchanges 0  正常/Good 0  无回复/No reply 0  错误/Bad 0");
}

TEST_F(ModbusConsoleTest, PeriodBoundIs300) {
  EXPECT_EQ(console.Continue(u"299").message, kPeriodBelow300);
  EXPECT_TRUE(console.Continue(u"300").started);
}

TEST(ModbusRequestText, BuildsOrIsEmpty) {
  EXPECT_EQ(ModbusConsole::RequestText(1, 3, 0, 2, u"", u"HEX"), kRequest);
  EXPECT_EQ(ModbusConsole::RequestText(1, 7, 0, 2, u"", u"HEX"), u"");
}

}  // namespace
}  // namespace qelmor
