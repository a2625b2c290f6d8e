// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/modbus_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/frame_text.h"
#include "codec/modbus_frame.h"

namespace qelmor {
namespace {

// Keeps only the bytes ParseFrameText reads from the text.
std::vector<uint8_t> Bytes(const std::u16string& text) {
  return ParseFrameText(text).bytes;
}

// Appends the CRC of every byte given, low byte first, so six bytes become eight; the length is
// cast to 16 bits, which these short frames fit.
std::vector<uint8_t> WithCrc(std::vector<uint8_t> bytes) {
  const auto len = static_cast<uint16_t>(bytes.size());
  bytes.resize(bytes.size() + 2);
  AppendCrc(bytes.data(), len);
  return bytes;
}

// All three fields are compared, so a stray exception code fails too.
void ExpectCheck(const ReplyCheck& check, ReplyVerdict verdict, ReplyFault fault,
                 uint8_t exception) {
  EXPECT_EQ(check.verdict, verdict);
  EXPECT_EQ(check.fault, fault);
  EXPECT_EQ(check.exception_code, exception);
}

// A frame counts as a request only with a good CRC, the length its function needs and a known
// function; 4 is taken though BuildRequest builds no such frame, 7 is not. For function 6,
// quantity carries the written value, 3 here.
TEST(RecogniseRequest, TakesBuiltRequestsAndReadsOfInputs) {
  struct Case {
    std::vector<uint8_t> frame;
    bool request;
    uint8_t function;
    uint16_t quantity;
  };
  const Case cases[] = {
      {Bytes(u"01 03 00 00 00 01 84 0a "), true, 3, 1},
      {RequestBytes(7, 1, 0, 10, u"", u""), true, 1, 10},
      {WithCrc({0x01, 0x04, 0x00, 0x00, 0x00, 0x02}), true, 4, 2},
      {RequestBytes(1, 6, 1, 0, u"0003", u"16进制"), true, 6, 3},
      {RequestBytes(1, 15, 0, 10, u"CD01", u""), true, 15, 10},
      {RequestBytes(1, 16, 0, 2, u"00010002", u""), true, 16, 2},
      // Not requests: a bad CRC, a wrong length, an unknown function, too short.
      {Bytes(u"01 03 00 00 00 01 84 0b "), false, 0, 0},
      {WithCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00}), false, 0, 0},
      {WithCrc({0x01, 0x07, 0x00, 0x00, 0x00, 0x01}), false, 0, 0},
      {Bytes(u"01 03 00 "), false, 0, 0},
      {{}, false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::u16string text = FrameText(c.frame.data(), c.frame.size());
    // Frame text holds only hex digits and spaces, so narrowing each char16_t to char keeps the
    // trace readable.
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    const auto request = RecogniseRequest(c.frame);
    ASSERT_EQ(request.has_value(), c.request);
    if (!request) continue;
    EXPECT_EQ(request->function, c.function);
    EXPECT_EQ(request->quantity, c.quantity);
  }
}

TEST(CheckReply, JudgesEchoLengthByteCountAndCrc) {
  // Two registers give a byte count of 4, so a good reply is slave, function, count, four data
  // bytes and CRC: 9 bytes.
  const ModbusRequestHead read3{1, 3, 2};   // two holding registers: 4 data bytes
  const ModbusRequestHead read1{1, 1, 10};  // ten coils: 2 data bytes
  const ModbusRequestHead write6{1, 6, 3, 1};  // 0003 into register 1
  const ModbusRequestHead write16{1, 16, 2};
  struct Case {
    const char* what;
    ModbusRequestHead request;
    std::vector<uint8_t> reply;
    ReplyVerdict verdict;
    ReplyFault fault;
    uint8_t exception;
  };
  // A length that does not fit is WrongLength, as with 10 bytes for a read that needs 9 or 6 for
  // an exception that needs 5; the right length with a bad CRC is BadCrc, and an exception with a
  // bad CRC is Bad, not Exception. A good CRC with byte count 2 for 2 registers is WrongByteCount.
  const Case cases[] = {
      {"good read", read3, WithCrc({1, 3, 4, 0, 10, 0, 11}), ReplyVerdict::kGood, ReplyFault::kNone,
       0},
      {"good coils", read1, WithCrc({1, 1, 2, 0xCD, 0x01}), ReplyVerdict::kGood, ReplyFault::kNone,
       0},
      {"good write", write6, WithCrc({1, 6, 0, 1, 0, 3}), ReplyVerdict::kGood, ReplyFault::kNone,
       0},
      {"good write multiple", write16, WithCrc({1, 16, 0, 0, 0, 2}), ReplyVerdict::kGood,
       ReplyFault::kNone, 0},
      {"exception", read3, Bytes(u"01 83 02 c0 f1 "), ReplyVerdict::kException, ReplyFault::kNone,
       2},
      {"exception of a write", write16, WithCrc({1, 0x90, 0x04}), ReplyVerdict::kException,
       ReplyFault::kNone, 4},
      {"nothing", read3, {}, ReplyVerdict::kNoReply, ReplyFault::kNone, 0},
      {"another slave", read3, WithCrc({2, 3, 4, 0, 10, 0, 11}), ReplyVerdict::kBad,
       ReplyFault::kWrongSlave, 0},
      {"another function", read3, WithCrc({1, 4, 4, 0, 10, 0, 11}), ReplyVerdict::kBad,
       ReplyFault::kWrongFunction, 0},
      {"cut short", read3, {1, 3, 4, 0, 10}, ReplyVerdict::kBad, ReplyFault::kWrongLength, 0},
      {"one byte", read3, {1}, ReplyVerdict::kBad, ReplyFault::kWrongLength, 0},
      {"a byte over",
       read3,
       {1, 3, 4, 0, 10, 0, 11, 0x9a, 0x3b, 0},
       ReplyVerdict::kBad,
       ReplyFault::kWrongLength,
       0},
      {"write cut short",
       write6,
       {1, 6, 0, 1, 0, 3},
       ReplyVerdict::kBad,
       ReplyFault::kWrongLength,
       0},
      {"long exception", read3, WithCrc({1, 0x83, 2, 0}), ReplyVerdict::kBad,
       ReplyFault::kWrongLength, 0},
      {"byte count for another quantity", read3, WithCrc({1, 3, 2, 0, 10}), ReplyVerdict::kBad,
       ReplyFault::kWrongByteCount, 0},
      {"bad CRC", read3, {1, 3, 4, 0, 10, 0, 11, 0, 0}, ReplyVerdict::kBad, ReplyFault::kBadCrc, 0},
      {"exception with a bad CRC", read3, Bytes(u"01 83 02 c0 f2 "), ReplyVerdict::kBad,
       ReplyFault::kBadCrc, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectCheck(CheckReply(c.request, c.reply), c.verdict, c.fault, c.exception);
  }
}

// CheckFrameReply works on frame texts; a sent frame without its CRC, or bytes that are no Modbus
// request, leave an ordinary reply NotJudged.
TEST(CheckFrameReply, JudgesOnlyRequests) {
  const std::u16string request = u"01 03 00 00 00 01 84 0a ";
  EXPECT_EQ(CheckFrameReply(request, u"").verdict, ReplyVerdict::kNoReply);
  EXPECT_EQ(CheckFrameReply(request, u"01 03 02 00 00 b8 44 ").verdict, ReplyVerdict::kGood);
  const ReplyCheck exception = CheckFrameReply(request, u"01 83 02 c0 f1 ");
  EXPECT_EQ(exception.verdict, ReplyVerdict::kException);
  EXPECT_EQ(exception.exception_code, 2);
  // Typed by hand: no CRC, or not Modbus at all.
  EXPECT_EQ(CheckFrameReply(u"01 03 00 00 00 01 ", u"01 03 02 00 00 b8 44 ").verdict,
            ReplyVerdict::kNotJudged);
  EXPECT_EQ(CheckFrameReply(u"24 30 31 4d 0d ", u"21 30 31 ").verdict, ReplyVerdict::kNotJudged);
}

// A function code with 0x80 set is an exception whatever was asked, also to
// a frame typed by hand and to functions the console does not build.
TEST(CheckFrameReply, AnExceptionToAnyRequestIsAnException) {
  // Turns bytes into frame text so cases can be built with WithCrc.
  const auto text = [](std::vector<uint8_t> bytes) { return FrameText(bytes.data(), bytes.size()); };
  struct Case {
    const char* what;
    std::u16string request;
    std::u16string reply;
    ReplyVerdict verdict;
    ReplyFault fault;
    uint8_t exception;
  };
  // An exception is slave, function, code and CRC, 5 bytes, so one more is WrongLength and a wrong
  // CRC is BadCrc. It is reported for function 7, for 43 and for a typed request without CRC; a
  // reply without 0x80 to such a frame stays NotJudged.
  const Case cases[] = {
      {"function 7", text(WithCrc({5, 7})), text(WithCrc({5, 0x87, 1})), ReplyVerdict::kException,
       ReplyFault::kNone, 1},
      {"function 43", text(WithCrc({5, 0x2b, 0x0e, 1, 0})), text(WithCrc({5, 0xab, 1})),
       ReplyVerdict::kException, ReplyFault::kNone, 1},
      {"typed without CRC", u"01 03 00 00 00 01 ", u"01 83 02 c0 f1 ", ReplyVerdict::kException,
       ReplyFault::kNone, 2},
      {"long exception", text(WithCrc({5, 7})), text(WithCrc({5, 0x87, 1, 0})), ReplyVerdict::kBad,
       ReplyFault::kWrongLength, 0},
      {"exception with a bad CRC", text(WithCrc({5, 7})), u"05 87 01 00 00 ", ReplyVerdict::kBad,
       ReplyFault::kBadCrc, 0},
      {"not an exception", text(WithCrc({5, 7})), text(WithCrc({5, 7, 0x44})),
       ReplyVerdict::kNotJudged, ReplyFault::kNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectCheck(CheckFrameReply(c.request, c.reply), c.verdict, c.fault, c.exception);
  }
}

// A write's acknowledgement must echo what was written: 5 and 6 the address
// and value, 15 and 16 the address and quantity.
TEST(CheckReply, ComparesAWritesAcknowledgementWithTheRequest) {
  struct Case {
    const char* what;
    std::vector<uint8_t> request;
    std::vector<uint8_t> reply;
    ReplyFault fault;  // None: good
  };
  // f5 is built from 0001, which the builder turns into FF 00, so an echo of 00 00 is WrongEcho;
  // f6 writes 00FF into register 3.
  const auto f16 = RequestBytes(1, 16, 0x10, 2, u"00010002", u"");
  const auto f15 = RequestBytes(1, 15, 0x13, 10, u"CD01", u"");
  const auto f6 = RequestBytes(1, 6, 3, 0, u"00ff", u"16进制");
  const auto f5 = RequestBytes(1, 5, 0xAC, 0, u"0001", u"");
  const Case cases[] = {
      {"16 echoed", f16, WithCrc({1, 16, 0, 0x10, 0, 2}), ReplyFault::kNone},
      {"16 another address", f16, WithCrc({1, 16, 0, 0x11, 0, 2}), ReplyFault::kWrongEcho},
      {"16 another quantity", f16, WithCrc({1, 16, 0, 0x10, 0, 1}), ReplyFault::kWrongEcho},
      {"15 echoed", f15, WithCrc({1, 15, 0, 0x13, 0, 10}), ReplyFault::kNone},
      {"15 another quantity", f15, WithCrc({1, 15, 0, 0x13, 0, 8}), ReplyFault::kWrongEcho},
      {"6 echoed", f6, WithCrc({1, 6, 0, 3, 0, 0xff}), ReplyFault::kNone},
      {"6 another value", f6, WithCrc({1, 6, 0, 3, 0, 0xfe}), ReplyFault::kWrongEcho},
      {"6 another address", f6, WithCrc({1, 6, 1, 3, 0, 0xff}), ReplyFault::kWrongEcho},
      {"5 echoed", f5, WithCrc({1, 5, 0, 0xAC, 0xFF, 0}), ReplyFault::kNone},
      {"5 switched off", f5, WithCrc({1, 5, 0, 0xAC, 0, 0}), ReplyFault::kWrongEcho},
      // A bad CRC is named before the echo: the bytes cannot be trusted.
      {"16 bad CRC", f16, {1, 16, 0, 0x11, 0, 2, 0, 0}, ReplyFault::kBadCrc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // CheckReply takes the recognised head, so each built request must be recognised first.
    const auto request = RecogniseRequest(c.request);
    ASSERT_TRUE(request);
    const ReplyCheck check = CheckReply(*request, c.reply);
    // No fault must mean Good, and any fault Bad.
    EXPECT_EQ(check.verdict,
              c.fault == ReplyFault::kNone ? ReplyVerdict::kGood : ReplyVerdict::kBad);
    EXPECT_EQ(check.fault, c.fault);
  }
  EXPECT_EQ(ReplyCheckText({ReplyVerdict::kBad, 0, ReplyFault::kWrongEcho}),
            u"回复错误/Bad reply：回执与请求不符/Acknowledgement differs from the request");
}

// Slave 0 is heard by every device and answered by none: silence after a
// write is what is expected; after a read (which is never sent) it is not.
TEST(CheckReply, SilenceAfterABroadcastWriteIsExpected) {
  // Writes with functions 6, 5, 15 and 16 to slave 0, each left unanswered, give Broadcast, which
  // IsFaulty does not count, with its own text and mark.
  for (const auto& request :
       {RequestBytes(0, 6, 3, 0, u"00ff", u"16进制"), RequestBytes(0, 5, 3, 0, u"0001", u""),
        RequestBytes(0, 15, 0, 8, u"ff", u""), RequestBytes(0, 16, 0, 2, u"00010002", u"")}) {
    const std::u16string text = FrameText(request.data(), request.size());
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    const ReplyCheck check = CheckFrameReply(text, u"");
    EXPECT_EQ(check.verdict, ReplyVerdict::kBroadcast);
    EXPECT_FALSE(IsFaulty(check));
    EXPECT_EQ(ReplyCheckText(check), u"广播：不等回复/Broadcast: no reply is expected");
    EXPECT_EQ(ReplyCheckMark(check), u"[广播/Broadcast]");
  }
  // The write to slave 1 shows that silence alone is no Broadcast; the slave must also be 0.
  EXPECT_EQ(CheckFrameReply(u"00 03 00 00 00 01 85 db ", u"").verdict, ReplyVerdict::kNoReply);
  EXPECT_EQ(CheckFrameReply(u"01 06 00 03 00 ff 39 8a ", u"").verdict, ReplyVerdict::kNoReply);
}

// FullReplyLength is the size of a good reply: 125 registers give 3 + 250 + 2 = 255, 2000 coils
// give 250 data bytes and so 255 too, and function 16 with 123 registers gives 8, the size of its
// echo.
TEST(IsReplyStart, TellsTheStartOfTheRightReplyFromAWrongOne) {
  const ModbusRequestHead read3{1, 3, 125};  // 255 bytes back
  EXPECT_EQ(FullReplyLength(read3), 255u);
  EXPECT_EQ(FullReplyLength({1, 1, 2000}), 255u);
  EXPECT_EQ(FullReplyLength({1, 16, 123}), 8u);
  struct Case {
    std::vector<uint8_t> received;
    bool start;
  };
  // 255 bytes whose header fits read3, byte count 250, with zeros after it; dropping the last byte
  // leaves a prefix still short of the reply.
  std::vector<uint8_t> whole(255, 0);
  whole[0] = 1;
  whole[1] = 3;
  whole[2] = 250;
  // A start is a proper prefix of what read3 expects: slave 1, function 3, byte count 250. A wrong
  // slave, function or count, an empty buffer, an exception and the full-length buffer are not
  // starts.
  const Case cases[] = {
      {{1}, true},
      {{1, 3}, true},
      {{1, 3, 250, 0, 0, 0}, true},
      {std::vector<uint8_t>(whole.begin(), whole.end() - 1), true},
      {whole, false},  // whole: not cut
      {{}, false},
      {{2, 3, 250}, false},
      {{1, 4, 250}, false},
      {{1, 3, 248}, false},
      {{1, 0x83}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsReplyStart(read3, c.received), c.start) << c.received.size();
  }
  // A function 6 reply has no byte count to check, so slave, function and one more byte already
  // make a start.
  EXPECT_TRUE(IsReplyStart({1, 6, 3, 1}, std::vector<uint8_t>{1, 6, 0}));
}

// No prefix of the 9-byte reply, from 0 to 8 bytes, completes it; the full 9 do. An exception
// completes at 5 bytes, not at 4, and a write's 8-byte echo completes too.
TEST(ReplyComplete, EndsAtTheLengthTheHeaderGives) {
  const ModbusRequestHead read3{1, 3, 2};
  const std::vector<uint8_t> reply = WithCrc({1, 3, 4, 0, 10, 0, 11});
  for (size_t n = 0; n < reply.size(); ++n) {
    EXPECT_FALSE(ReplyComplete(read3, std::span(reply.data(), n))) << n;
  }
  EXPECT_TRUE(ReplyComplete(read3, reply));
  EXPECT_TRUE(ReplyComplete(read3, Bytes(u"01 83 02 c0 f1 ")));
  EXPECT_FALSE(ReplyComplete(read3, Bytes(u"01 83 02 c0 ")));
  EXPECT_TRUE(ReplyComplete({1, 6, 3}, WithCrc({1, 6, 0, 1, 0, 3})));
  // Bytes that do not answer the request never complete it: only the wait ends them.
  EXPECT_FALSE(ReplyComplete(read3, WithCrc({2, 3, 4, 0, 10, 0, 11})));
  EXPECT_FALSE(ReplyComplete(read3, WithCrc({1, 4, 4, 0, 10, 0, 11})));
}

// Codes 7 and 0x0C have no name and give empty text; every other code listed has its own.
TEST(ReplyCheckText, NamesEveryExceptionAndFault) {
  const std::pair<uint8_t, std::u16string_view> names[] = {
      {0x01, u"非法功能/Illegal function"},
      {0x02, u"非法数据地址/Illegal data address"},
      {0x03, u"非法数据值/Illegal data value"},
      {0x04, u"从站设备故障/Server device failure"},
      {0x05, u"确认/Acknowledge"},
      {0x06, u"从站设备忙/Server device busy"},
      {0x08, u"存储奇偶性差错/Memory parity error"},
      {0x0A, u"网关路径不可用/Gateway path unavailable"},
      {0x0B, u"网关目标设备响应失败/Gateway target failed to respond"},
      {0x07, u""},
      {0x0C, u""},
  };
  for (const auto& [code, name] : names) EXPECT_EQ(ExceptionName(code), name) << int{code};

  // The exception text puts the code as two uppercase hex digits, then the name; 0x4F has no name,
  // so its text ends at the code.
  ReplyCheck exception{ReplyVerdict::kException, 0x02, ReplyFault::kNone};
  EXPECT_EQ(ReplyCheckText(exception), u"异常/Exception 02：非法数据地址/Illegal data address");
  EXPECT_EQ(ReplyCheckMark(exception), u"[异常/Exception 02]");
  ReplyCheck unknown{ReplyVerdict::kException, 0x4F, ReplyFault::kNone};
  EXPECT_EQ(ReplyCheckText(unknown), u"异常/Exception 4F");
  ReplyCheck bad{ReplyVerdict::kBad, 0, ReplyFault::kBadCrc};
  EXPECT_EQ(ReplyCheckText(bad), u"回复错误/Bad reply：CRC错误/CRC error");
  EXPECT_EQ(ReplyCheckMark(bad), u"[CRC错误/CRC error]");
  EXPECT_EQ(ReplyCheckText({ReplyVerdict::kBad, 0, ReplyFault::kCutShort}),
            u"回复错误/Bad reply：回复所需时间超过读取时限/The reply needs longer than the read "
            u"timing allows");
  // A default ReplyCheck gives no text, and a Good check no mark.
  EXPECT_EQ(ReplyCheckText(ReplyCheck{}), u"");
  EXPECT_EQ(ReplyCheckMark(ReplyCheck{ReplyVerdict::kGood, 0, ReplyFault::kNone}), u"");
}

}  // namespace
}  // namespace qelmor
