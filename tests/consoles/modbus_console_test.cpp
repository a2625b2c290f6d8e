// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/modbus_console.h"

#include <gtest/gtest.h>

#include "codec/register_format.h"
#include "consoles/console_messages.h"
#include "fake_line.h"

namespace qelmor {
namespace {

using testing::FakeLine;
using testing::FixedTime;
using testing::OpenFakePort;

// The request as the console shows hex, each byte followed by a space. The last two bytes are its
// CRC as typed.
constexpr char16_t kRequest[] = u"01 03 00 00 00 02 c4 0b ";
// The length is passed because the reply holds zero bytes that would end a C string early.
const std::string kReply("\x01\x03\x04\x00\x0A\x00\x0B\x9B\xF6", 9);

// Each test gets a fresh fake line and a port already opened on it. The console stamps every
// record line with FixedTime, so whole record lines can be compared as strings.
class ModbusConsoleTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
  std::unique_ptr<SerialPort> port = OpenFakePort(line);
  ModbusConsole console{*port, FixedTime};

  // The far end then queues the same reply after every write, whatever was written.
  void Answer(std::string reply) {
    line->answer = [reply](const std::string&) { return reply; };
  }
};

// Each Send puts its record line at index 0, so line(0) is always the newest. Formats 0, 1 and 4
// replace the shown response. Formats -1 and 9 leave it unchanged, but the exchange is still
// written and the reply recorded in the same hex form as format 0.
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
    EXPECT_EQ(outcome.result, ExchangeResult::kWritten);
    EXPECT_EQ(outcome.response_changed, c.response_changed) << c.format;
    if (c.response_changed) {
      EXPECT_EQ(outcome.response, c.reply) << c.format;
    }
    EXPECT_EQ(console.record().line(0), u"2023-09-14 08:05:09 发送/Send：" +
                                            std::u16string(kRequest) + u" 回复/Reply：" + c.reply +
                                            u"\r\n")
        << c.format;
  }
  // The typed hex becomes raw bytes on the wire, with the CRC sent as typed.
  EXPECT_EQ(line->writes.back(), std::string("\x01\x03\x00\x00\x00\x02\xc4\x0b", 8));
}

// ReshowReply decodes the kept reply again without writing or recording. It returns nothing before
// any reply, for formats -1 and 9, and after ForgetReply.
TEST_F(ModbusConsoleTest, AnotherFormatDecodesTheLastReplyAgain) {
  EXPECT_FALSE(console.ReshowReply(1));  // nothing has come yet
  Answer(kReply);
  console.Send(kRequest, 1);
  struct Case {
    int format;
    std::optional<std::u16string> shown;
  };
  for (const Case& c : {Case{4, u"720906 "}, Case{2, u"00010 00011 "},
                        Case{0, u"01 03 04 00 0a 00 0b 9b f6 "}, Case{-1, std::nullopt},
                        Case{9, std::nullopt}}) {
    EXPECT_EQ(console.ReshowReply(c.format), c.shown) << c.format;
  }
  EXPECT_EQ(console.record().size(), 1u);  // shown again, not recorded again

  // A faulty reply is named in any format, never decoded.
  Answer(std::string("\x01\x03\x04\x00\x0A\x00\x0B\x00\x00", 9));
  const std::u16string named = console.Send(kRequest, 1).response;
  EXPECT_EQ(console.ReshowReply(4), named);

  console.ForgetReply();
  EXPECT_FALSE(console.ReshowReply(4));
}

// Each record entry keeps the format it was shown in and the value kind ModbusValueKind gives for
// that format, including -1.
TEST_F(ModbusConsoleTest, TheRecordKeepsTheFormatOfEachReply) {
  Answer(kReply);
  for (int format : {4, 1, 0, -1}) {
    console.Send(kRequest, format);
    EXPECT_EQ(console.record().entry(0).format, format);
    EXPECT_EQ(console.record().entry(0).values, ModbusValueKind(format));
  }
}

// CR and LF inside the typed frame act as separators. The same 8 bytes are written, and the record
// shows single spaces.
TEST_F(ModbusConsoleTest, LineBreaksInTheFrameAreSpaces) {
  Answer(kReply);
  const ExchangeOutcome outcome = console.Send(u"01 03 00 00\r\n00 02 c4 0b", 1);
  EXPECT_EQ(outcome.result, ExchangeResult::kWritten);
  EXPECT_EQ(line->writes.back(), std::string("\x01\x03\x00\x00\x00\x02\xc4\x0b", 8));
  EXPECT_EQ(console.record().line(0),
            u"2023-09-14 08:05:09 发送/Send：01 03 00 00 00 02 c4 0b 回复/Reply：000A 000B \r\n");
}

// No answer is set, so the fake queues nothing. In both formats the response is still replaced, by
// an empty one, and the exchange is recorded with an empty reply.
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

// The three frames fail at three stages: a group that is not hex, an odd digit count, and a write
// the line refuses. Send reports each with its message, and a running loop's Tick stops the loop
// with that same message.
TEST_F(ModbusConsoleTest, RefusedOrFailedFramesStopTheLoopWithTheirMessage) {
  struct Case {
    std::u16string command;
    bool fail_writes;
    ExchangeResult result;
    std::u16string_view message;
  };
  for (const Case& c : {Case{u"01 0g 00", false, ExchangeResult::kIllegalGroup, kIllegalGroups},
                        Case{u"01 03 0", false, ExchangeResult::kMalformedLength, kErrorSendingData},
                        Case{kRequest, true, ExchangeResult::kWriteFailed, kTransmissionFailed}}) {
    line->fail_writes = c.fail_writes;
    const ExchangeOutcome send = console.Send(c.command, 0);
    EXPECT_EQ(send.result, c.result);
    EXPECT_EQ(send.message, c.message);
    // Continue starts the periodic loop so that Tick meets the same failure as Send.
    ASSERT_TRUE(console.Continue(u"300").started);
    const ExchangeOutcome tick = console.Tick(c.command, 0);
    EXPECT_TRUE(tick.loop_stopped);
    EXPECT_EQ(tick.message, c.message);
    EXPECT_FALSE(console.loop_running());
  }
  // None of the three failures is recorded. Writes stays empty because the one well-formed frame
  // is refused by the line.
  EXPECT_TRUE(console.record().empty());
  EXPECT_TRUE(line->writes.empty());
}

// In a decoding format the response names the fault. In format 0 an exception is shown as its
// bytes. The record always keeps the reply bytes followed by the fault in brackets.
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
  // All four faulty replies count as bad and none as good.
  EXPECT_EQ(console.statistics().bad(), 4u);
  EXPECT_EQ(console.statistics().good(), 0u);

  // A frame typed without a CRC is no request, but an exception to it is still one.
  Answer(std::string("\x01\x83\x02\xc0\xf1", 5));
  // The typed frame ends in a space and has no CRC, so the record's send part ends in two spaces
  // before the reply.
  const ExchangeOutcome typed = console.Send(u"01 03 00 00 00 02 ", 1);
  EXPECT_EQ(typed.response, u"异常/Exception 02：非法数据地址/Illegal data address");
  EXPECT_EQ(console.record().line(0), u"2023-09-14 08:05:09 发送/Send：01 03 00 00 00 02  "
                                      u"回复/Reply：01 83 02 c0 f1 [异常/Exception 02]\r\n");
  // Any other reply to it is shown and recorded as it comes.
  Answer(kReply);
  // With no CRC in the request, a normal reply is still decoded in format 1, and the record marks
  // no fault.
  EXPECT_EQ(console.Send(u"01 03 00 00 00 02 ", 1).response, u"000A 000B ");
  EXPECT_EQ(console.record().line(0).find(u"["), std::u16string::npos);
}

// Functions the builder does not make (7, 43) are sent as typed; an
// exception to them is bad, not good.
TEST_F(ModbusConsoleTest, AnExceptionToAnyFunctionCountsAsBad) {
  Answer(std::string("\x05\x87\x01\xc3\xf1", 5));
  EXPECT_EQ(console.Send(u"05 07 43 22 ", 0).response, u"05 87 01 c3 f1 ");
  Answer(std::string("\x05\xab\x01\xdf\x31", 5));
  EXPECT_EQ(console.Send(u"05 2b 0e 01 00 81 b7 ", 3).response,
            u"异常/Exception 01：非法功能/Illegal function");
  // Both exceptions count as bad, although the builder makes neither request.
  EXPECT_EQ(console.statistics().bad(), 2u);
  EXPECT_EQ(console.statistics().good(), 0u);
}

// A write's acknowledgement is its echo: no format turns it into values.
TEST_F(ModbusConsoleTest, AWritesAcknowledgementIsShownAsReceived) {
  // A correct acknowledgement of this write has the same eight bytes as the request itself.
  const std::u16string write = u"01 06 00 03 04 12 fb 07 ";
  const std::u16string echo = u"01 06 00 03 04 12 fb 07 ";
  Answer(std::string("\x01\x06\x00\x03\x04\x12\xfb\x07", 8));
  for (int format = 0; format < kRegisterFormatCount; ++format) {
    // ViewReply is static and needs no line. Every register format gives the echo unchanged, no
    // value kind and a good verdict.
    const ModbusReplyView view = ModbusConsole::ViewReply(write, echo, format);
    EXPECT_EQ(view.response, echo) << format;
    EXPECT_EQ(view.recorded, echo) << format;
    EXPECT_EQ(view.values, ValueKind::kNone) << format;
    EXPECT_EQ(view.check.verdict, ReplyVerdict::kGood);
  }
  EXPECT_EQ(console.Send(write, 8).response, echo);
  // An echo of another value is a bad reply.
  Answer(std::string("\x01\x06\x00\x03\x00\xff\x39\x8a", 8));
  EXPECT_EQ(console.Send(write, 8).response,
            u"回复错误/Bad reply：回执与请求不符/Acknowledgement differs from the request");
  EXPECT_EQ(console.statistics().bad(), 1u);
}

// Slave 0 makes this a broadcast, so no reply is expected. Silence is shown as a broadcast notice,
// recorded as [Broadcast], and counted as good rather than no reply.
TEST_F(ModbusConsoleTest, ABroadcastWriteExpectsNoReply) {
  const std::u16string write = u"00 06 00 03 00 07 39 d9 ";
  ASSERT_EQ(CheckFrameReply(write, u"").verdict, ReplyVerdict::kBroadcast);
  const ExchangeOutcome outcome = console.Send(write, 1);
  EXPECT_EQ(outcome.response, u"广播：不等回复/Broadcast: no reply is expected");
  EXPECT_EQ(console.record().line(0), u"2023-09-14 08:05:09 发送/Send：" + write +
                                          u" 回复/Reply：[广播/Broadcast]\r\n");
  EXPECT_EQ(console.statistics().good(), 1u);
  EXPECT_EQ(console.statistics().no_reply(), 0u);
}

// The exchange tells when its fixed wait cut the reply: the wrong length is
// then blamed on the read timing, not on the device.
TEST(ModbusViewReply, AReplyCutByTheReadTimingSaysSo) {
  const std::u16string request = u"01 03 00 00 00 7d 85 eb ";
  // Only the first bytes of the long reply arrived.
  const std::u16string start = u"01 03 fa 00 00 00 01 ";
  // The fourth argument says the fixed wait cut the read. With it true, the wrong length is blamed
  // on the read timing; with it false, the fault stays kWrongLength.
  EXPECT_EQ(ModbusConsole::ViewReply(request, start, 1, true).response,
            u"回复错误/Bad reply：回复所需时间超过读取时限/The reply needs longer than the read "
            u"timing allows");
  EXPECT_EQ(ModbusConsole::ViewReply(request, start, 1, false).check.fault,
            ReplyFault::kWrongLength);
  // Only a wrong length can be the timing's doing.
  EXPECT_EQ(ModbusConsole::ViewReply(request, u"02 03 fa 00 ", 1, true).check.fault,
            ReplyFault::kWrongSlave);
}

// Three written exchanges: a good reply, an exception (bad) and silence (no reply).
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
  // Clear empties the counters. With no time counted, Text leaves out the whole reply-time part.
  console.Clear();
  EXPECT_EQ(statistics.exchanges(), 0u);
  EXPECT_EQ(statistics.Text(), u"交换/Exchanges 0  正常/Good 0  无回复/No reply 0  错误/Bad 0");
}

TEST_F(ModbusConsoleTest, PeriodBoundIs300) {
  // The loop period has a floor of 300: 299 is refused with kPeriodBelow300, and 300 starts the
  // loop.
  EXPECT_EQ(console.Continue(u"299").message, kPeriodBelow300);
  EXPECT_TRUE(console.Continue(u"300").started);
}

TEST(ModbusRequestText, BuildsOrIsEmpty) {
  EXPECT_EQ(ModbusConsole::RequestText(1, 3, 0, 2, u"", u"HEX").text, kRequest);
  // A function the builder does not make gives empty text with no problem set, so empty text alone
  // does not mean the request was refused.
  EXPECT_EQ(ModbusConsole::RequestText(1, 7, 0, 2, u"", u"HEX").text, u"");
  EXPECT_EQ(ModbusConsole::RequestText(1, 7, 0, 2, u"", u"HEX").problem, RequestProblem::kNone);
}

// The library's request is refused, with the limit it breaks, rather than
// built into a frame the protocol does not allow.
TEST(ModbusRequestText, RefusesWhatTheProtocolDoesNotAllow) {
  struct Case {
    int slave, function, address, quantity;
    RequestProblem problem;
  };
  // Each row breaks one limit: 128 registers for function 16, a quantity of zero, 2001 for
  // function 1, and a read sent to slave 0. The fourth row runs past the address space, since
  // 65500 + 100 = 65600 > 65536.
  for (const Case& c : {Case{1, 16, 0, 128, RequestProblem::kQuantityOutOfRange},
                        Case{1, 3, 0, 0, RequestProblem::kQuantityOutOfRange},
                        Case{1, 1, 0, 2001, RequestProblem::kQuantityOutOfRange},
                        Case{1, 3, 65500, 100, RequestProblem::kPastAddressSpace},
                        Case{0, 3, 0, 1, RequestProblem::kBroadcastRead}}) {
    const ModbusConsole::BuiltRequest built =
        ModbusConsole::RequestText(c.slave, c.function, c.address, c.quantity, u"0001", u"16进制");
    EXPECT_EQ(built.problem, c.problem) << c.function << " " << c.quantity;
    EXPECT_EQ(built.text, u"");
  }
  // Slave 0 is accepted for a write: function 6 builds the full broadcast frame with its CRC, the
  // one ABroadcastWriteExpectsNoReply sends.
  EXPECT_EQ(ModbusConsole::RequestText(0, 6, 3, 0, u"0007", u"16进制").text,
            u"00 06 00 03 00 07 39 d9 ");
}

}  // namespace
}  // namespace qelmor
