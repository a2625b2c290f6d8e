// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/modbus_reply.h"

#include <array>
#include <vector>

#include "codec/frame_text.h"
#include "codec/modbus_frame.h"

namespace qelmor {
namespace {

constexpr uint8_t kExceptionBit = 0x80;

bool IsReadFunction(uint8_t function) {
  return function >= 1 && function <= 4;
}

uint16_t Word(std::span<const uint8_t> frame, size_t at) {
  return static_cast<uint16_t>(frame[at] << 8 | frame[at + 1]);
}

bool IsBroadcastWrite(const ModbusRequestHead& request) {
  return request.slave == 0 && IsWriteFunction(request.function);
}

// A reply to a request that is not recognised: only an exception can be told.
ReplyCheck CheckUnmatchedReply(std::span<const uint8_t> reply) {
  // Without a recognised request only a reply with the exception bit set can be judged; anything
  // else is kNotJudged.
  if (reply.size() < 2 || (reply[1] & kExceptionBit) == 0) {
    return {ReplyVerdict::kNotJudged, 0, ReplyFault::kNone};
  }
  // An exception is five bytes, and its CRC is checked before the code is trusted.
  if (reply.size() != 5) return {ReplyVerdict::kBad, 0, ReplyFault::kWrongLength};
  if (!CrcMatches(reply)) return {ReplyVerdict::kBad, 0, ReplyFault::kBadCrc};
  return {ReplyVerdict::kException, reply[2], ReplyFault::kNone};
}

// The byte count a read reply must carry for the request's quantity.
size_t ReadByteCount(const ModbusRequestHead& request) {
  // Coils and inputs pack eight to a byte, rounded up (10 coils give 2 bytes); registers take two
  // bytes each (3 give 6).
  return request.function <= 2 ? (request.quantity + 7u) / 8u : 2u * request.quantity;
}

struct ExceptionEntry {
  uint8_t code;
  std::u16string_view name;
};
// A code not listed here has no name: ExceptionName returns empty for it.
constexpr std::array<ExceptionEntry, 9> kExceptions{{
    {0x01, u"非法功能/Illegal function"},
    {0x02, u"非法数据地址/Illegal data address"},
    {0x03, u"非法数据值/Illegal data value"},
    {0x04, u"从站设备故障/Server device failure"},
    {0x05, u"确认/Acknowledge"},
    {0x06, u"从站设备忙/Server device busy"},
    {0x08, u"存储奇偶性差错/Memory parity error"},
    {0x0A, u"网关路径不可用/Gateway path unavailable"},
    {0x0B, u"网关目标设备响应失败/Gateway target failed to respond"},
}};

// Upper-case digits, unlike the lower-case digits of FrameText.
std::u16string HexByte(uint8_t value) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

}  // namespace

bool IsWriteFunction(uint8_t function) {
  return function == 5 || function == 6 || function == 15 || function == 16;
}

std::optional<ModbusRequestHead> RecogniseRequest(std::span<const uint8_t> frame) {
  // Eight bytes are the least any request can be: slave, function, address, quantity and CRC.
  if (frame.size() < 8) return std::nullopt;
  const uint8_t function = frame[1];
  size_t length = 0;
  if (function >= 1 && function <= 6) {
    length = 8;
  } else if (function == 15 || function == 16) {
    // Functions 15 and 16 carry a byte count at offset 6 after seven fixed bytes, so writing two
    // registers (count 4) makes 7 + 4 + 2 = 13 bytes.
    length = 9 + size_t{frame[6]};
  } else {
    return std::nullopt;
  }
  // The length must be exact, so a partial frame or one with trailing bytes is not recognised.
  if (frame.size() != length || !CrcMatches(frame)) return std::nullopt;
  ModbusRequestHead request;
  request.slave = frame[0];
  request.function = function;
  // For functions 5 and 6 this word is the value written; stored as the quantity, it is what the
  // echo check compares.
  request.quantity = Word(frame, 4);
  request.address = Word(frame, 2);
  return request;
}

ReplyCheck CheckReply(const ModbusRequestHead& request, std::span<const uint8_t> reply) {
  ReplyCheck check;
  if (reply.empty()) {
    if (IsBroadcastWrite(request)) check.verdict = ReplyVerdict::kBroadcast;
    return check;
  }
  auto bad = [&check](ReplyFault fault) {
    check.verdict = ReplyVerdict::kBad;
    check.fault = fault;
    return check;
  };
  // The steps run from the cheapest to the most costly: slave, function and length come first,
  // because the byte count and echo checks read offsets that only a length check makes sure exist.
  if (reply[0] != request.slave) return bad(ReplyFault::kWrongSlave);
  if (reply.size() < 2) return bad(ReplyFault::kWrongLength);
  const bool exception = reply[1] == (request.function | kExceptionBit);
  if (!exception && reply[1] != request.function) return bad(ReplyFault::kWrongFunction);
  const std::optional<size_t> length = ExpectedReplyLength(request, reply);
  if (!length || reply.size() != *length) return bad(ReplyFault::kWrongLength);
  // The byte count is checked before the CRC, so a count that disagrees with the request is
  // reported as such even when the CRC is also wrong.
  if (!exception && IsReadFunction(request.function) && reply[2] != ReadByteCount(request)) {
    return bad(ReplyFault::kWrongByteCount);
  }
  if (!CrcMatches(reply)) return bad(ReplyFault::kBadCrc);
  // A write reply repeats address and quantity (or value): function 6 to register 0x0010 with
  // value 0x00FF must come back carrying 00 10 00 FF.
  if (!exception && IsWriteFunction(request.function) &&
      (Word(reply, 2) != request.address || Word(reply, 4) != request.quantity)) {
    return bad(ReplyFault::kWrongEcho);
  }
  if (exception) {
    check.verdict = ReplyVerdict::kException;
    check.exception_code = reply[2];
  } else {
    check.verdict = ReplyVerdict::kGood;
  }
  return check;
}

ReplyCheck CheckFrameReply(const std::u16string& request_text, const std::u16string& reply_text) {
  // Malformed text parses to no bytes, so an unreadable reply is judged as if nothing had arrived.
  const std::vector<uint8_t> reply = ParseFrameText(reply_text).bytes;
  const std::optional<ModbusRequestHead> request =
      RecogniseRequest(ParseFrameText(request_text).bytes);
  if (request) return CheckReply(*request, reply);
  if (reply.empty()) return {};
  return CheckUnmatchedReply(reply);
}

std::optional<size_t> ExpectedReplyLength(const ModbusRequestHead& request,
                                          std::span<const uint8_t> received) {
  if (received.size() < 2 || received[0] != request.slave) return std::nullopt;
  // An exception's length is known after two bytes.
  if (received[1] == (request.function | kExceptionBit)) return 5;
  if (received[1] != request.function) return std::nullopt;
  // Every write reply echoes eight bytes.
  if (!IsReadFunction(request.function)) return 8;
  if (received.size() < 3) return std::nullopt;
  // A read reply is slave, function, count, data and CRC: a count of 4 makes 9 bytes.
  return 5 + size_t{received[2]};
}

size_t FullReplyLength(const ModbusRequestHead& request) {
  // This is worked out from the request alone: reading 10 coils expects 5 + 2 = 7 bytes.
  return IsReadFunction(request.function) ? 5 + ReadByteCount(request) : 8;
}

bool IsReplyStart(const ModbusRequestHead& request, std::span<const uint8_t> received) {
  // Only a strict prefix of the expected good reply counts as a start; an exception reply fails
  // the function test below.
  if (received.empty() || received.size() >= FullReplyLength(request)) return false;
  if (received[0] != request.slave) return false;
  if (received.size() < 2) return true;
  if (received[1] != request.function) return false;
  // For writes, the right slave and function are enough; the echoed words are not looked at until
  // the reply is whole.
  if (received.size() < 3 || !IsReadFunction(request.function)) return true;
  return received[2] == ReadByteCount(request);
}

bool ReplyComplete(const ModbusRequestHead& request, std::span<const uint8_t> received) {
  const std::optional<size_t> length = ExpectedReplyLength(request, received);
  // The test is "at least", so surplus bytes still count as complete; CheckReply then reports them
  // as a wrong length.
  return length && received.size() >= *length;
}

std::u16string_view ExceptionName(uint8_t code) {
  for (const ExceptionEntry& entry : kExceptions) {
    if (entry.code == code) return entry.name;
  }
  return {};
}

std::u16string_view ReplyFaultName(ReplyFault fault) {
  switch (fault) {
    case ReplyFault::kWrongSlave:
      return u"从站地址不符/Wrong slave address";
    case ReplyFault::kWrongFunction:
      return u"功能码不符/Wrong function code";
    case ReplyFault::kWrongLength:
      return u"长度错误/Wrong length";
    case ReplyFault::kWrongByteCount:
      return u"字节数不符/Wrong byte count";
    case ReplyFault::kBadCrc:
      return u"CRC错误/CRC error";
    case ReplyFault::kWrongEcho:
      return u"回执与请求不符/Acknowledgement differs from the request";
    case ReplyFault::kCutShort:
      return u"回复所需时间超过读取时限/The reply needs longer than the read timing allows";
    case ReplyFault::kBadHeader:
      return u"MBAP头错误/Bad MBAP header";
    case ReplyFault::kNone:
      break;
  }
  return {};
}

std::u16string ReplyCheckText(const ReplyCheck& check) {
  if (check.verdict == ReplyVerdict::kException) {
    std::u16string text = u"异常/Exception " + HexByte(check.exception_code);
    const std::u16string_view name = ExceptionName(check.exception_code);
    // The name is added only for listed codes; code 0x02, for example, reads "异常/Exception
    // 02：非法数据地址/Illegal data address".
    if (!name.empty()) text.append(u"：").append(name);
    return text;
  }
  if (check.verdict == ReplyVerdict::kBad) {
    return std::u16string(u"回复错误/Bad reply：").append(ReplyFaultName(check.fault));
  }
  if (check.verdict == ReplyVerdict::kBroadcast)
    return u"广播：不等回复/Broadcast: no reply is expected";
  // Any other verdict, such as kGood or kNotJudged, has no text.
  return {};
}

std::u16string ReplyCheckMark(const ReplyCheck& check) {
  if (check.verdict == ReplyVerdict::kException) {
    return u"[异常/Exception " + HexByte(check.exception_code) + u"]";
  }
  if (check.verdict == ReplyVerdict::kBad) {
    return std::u16string(u"[").append(ReplyFaultName(check.fault)).append(u"]");
  }
  // A bracketed short form of the same verdicts, and empty for the rest.
  if (check.verdict == ReplyVerdict::kBroadcast) return u"[广播/Broadcast]";
  return {};
}

}  // namespace qelmor
