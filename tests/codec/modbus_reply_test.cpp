// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/modbus_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/frame_text.h"
#include "codec/modbus_frame.h"

namespace qelmor {
namespace {

std::vector<uint8_t> Bytes(const std::u16string& text) {
  return ParseFrameText(text).bytes;
}

std::vector<uint8_t> WithCrc(std::vector<uint8_t> bytes) {
  const auto len = static_cast<uint16_t>(bytes.size());
  bytes.resize(bytes.size() + 2);
  AppendCrc(bytes.data(), len);
  return bytes;
}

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
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    const auto request = RecogniseRequest(c.frame);
    ASSERT_EQ(request.has_value(), c.request);
    if (!request) continue;
    EXPECT_EQ(request->function, c.function);
    EXPECT_EQ(request->quantity, c.quantity);
  }
}

TEST(CheckReply, JudgesEchoLengthByteCountAndCrc) {
  const ModbusRequestHead read3{1, 3, 2};   // two holding registers: 4 data bytes
  const ModbusRequestHead read1{1, 1, 10};  // ten coils: 2 data bytes
  const ModbusRequestHead write6{1, 6, 3};
  const ModbusRequestHead write16{1, 16, 2};
  struct Case {
    const char* what;
    ModbusRequestHead request;
    std::vector<uint8_t> reply;
    ReplyVerdict verdict;
    ReplyFault fault;
    uint8_t exception;
  };
  const Case cases[] = {
      {"good read", read3, WithCrc({1, 3, 4, 0, 10, 0, 11}), ReplyVerdict::Good, ReplyFault::None,
       0},
      {"good coils", read1, WithCrc({1, 1, 2, 0xCD, 0x01}), ReplyVerdict::Good, ReplyFault::None,
       0},
      {"good write", write6, WithCrc({1, 6, 0, 1, 0, 3}), ReplyVerdict::Good, ReplyFault::None, 0},
      {"good write multiple", write16, WithCrc({1, 16, 0, 0, 0, 2}), ReplyVerdict::Good,
       ReplyFault::None, 0},
      {"exception", read3, Bytes(u"01 83 02 c0 f1 "), ReplyVerdict::Exception, ReplyFault::None, 2},
      {"exception of a write", write16, WithCrc({1, 0x90, 0x04}), ReplyVerdict::Exception,
       ReplyFault::None, 4},
      {"nothing", read3, {}, ReplyVerdict::NoReply, ReplyFault::None, 0},
      {"another slave", read3, WithCrc({2, 3, 4, 0, 10, 0, 11}), ReplyVerdict::Bad,
       ReplyFault::WrongSlave, 0},
      {"another function", read3, WithCrc({1, 4, 4, 0, 10, 0, 11}), ReplyVerdict::Bad,
       ReplyFault::WrongFunction, 0},
      {"cut short", read3, {1, 3, 4, 0, 10}, ReplyVerdict::Bad, ReplyFault::WrongLength, 0},
      {"one byte", read3, {1}, ReplyVerdict::Bad, ReplyFault::WrongLength, 0},
      {"a byte over",
       read3,
       {1, 3, 4, 0, 10, 0, 11, 0x9a, 0x3b, 0},
       ReplyVerdict::Bad,
       ReplyFault::WrongLength,
       0},
      {"write cut short",
       write6,
       {1, 6, 0, 1, 0, 3},
       ReplyVerdict::Bad,
       ReplyFault::WrongLength,
       0},
      {"long exception", read3, WithCrc({1, 0x83, 2, 0}), ReplyVerdict::Bad,
       ReplyFault::WrongLength, 0},
      {"byte count for another quantity", read3, WithCrc({1, 3, 2, 0, 10}), ReplyVerdict::Bad,
       ReplyFault::WrongByteCount, 0},
      {"bad CRC", read3, {1, 3, 4, 0, 10, 0, 11, 0, 0}, ReplyVerdict::Bad, ReplyFault::BadCrc, 0},
      {"exception with a bad CRC", read3, Bytes(u"01 83 02 c0 f2 "), ReplyVerdict::Bad,
       ReplyFault::BadCrc, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReplyCheck check = CheckReply(c.request, c.reply);
    EXPECT_EQ(check.verdict, c.verdict);
    EXPECT_EQ(check.fault, c.fault);
    EXPECT_EQ(check.exception_code, c.exception);
  }
}

TEST(CheckFrameReply, JudgesOnlyRequests) {
  const std::u16string request = u"01 03 00 00 00 01 84 0a ";
  EXPECT_EQ(CheckFrameReply(request, u"").verdict, ReplyVerdict::NoReply);
  EXPECT_EQ(CheckFrameReply(request, u"01 03 02 00 00 b8 44 ").verdict, ReplyVerdict::Good);
  const ReplyCheck exception = CheckFrameReply(request, u"01 83 02 c0 f1 ");
  EXPECT_EQ(exception.verdict, ReplyVerdict::Exception);
  EXPECT_EQ(exception.exception_code, 2);
  // Typed by hand: no CRC, or not Modbus at all.
  EXPECT_EQ(CheckFrameReply(u"01 03 00 00 00 01 ", u"01 83 02 c0 f1 ").verdict,
            ReplyVerdict::NotJudged);
  EXPECT_EQ(CheckFrameReply(u"24 30 31 4d 0d ", u"21 30 31 ").verdict, ReplyVerdict::NotJudged);
}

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

  ReplyCheck exception{ReplyVerdict::Exception, 0x02, ReplyFault::None};
  EXPECT_EQ(ReplyCheckText(exception), u"异常/Exception 02：非法数据地址/Illegal data address");
  EXPECT_EQ(ReplyCheckMark(exception), u"[异常/Exception 02]");
  ReplyCheck unknown{ReplyVerdict::Exception, 0x4F, ReplyFault::None};
  EXPECT_EQ(ReplyCheckText(unknown), u"异常/Exception 4F");
  ReplyCheck bad{ReplyVerdict::Bad, 0, ReplyFault::BadCrc};
  EXPECT_EQ(ReplyCheckText(bad), u"回复错误/Bad reply：CRC错误/CRC error");
  EXPECT_EQ(ReplyCheckMark(bad), u"[CRC错误/CRC error]");
  EXPECT_EQ(ReplyCheckText(ReplyCheck{}), u"");
  EXPECT_EQ(ReplyCheckMark(ReplyCheck{ReplyVerdict::Good, 0, ReplyFault::None}), u"");
}

}  // namespace
}  // namespace qelmor
