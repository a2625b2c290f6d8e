// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a Modbus RTU reply says about the request it answers: good, an
// exception (named), or bad (why). Also when a reply being received is
// complete, so a fast exchange can end at its last byte.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qelmor {

// The parts of a request that its reply must match.
struct ModbusRequestHead {
  uint8_t slave = 0;
  uint8_t function = 0;
  uint16_t quantity = 0;  // functions 1-4: the byte count the reply must carry follows from it;
                          // 5 and 6: the value written
  uint16_t address = 0;   // a write's acknowledgement echoes it
};

// A request of function 1-6, 15 or 16 with the length its function needs and
// a good CRC; nullopt for anything else (a frame typed by hand that is not a
// request is not judged).
std::optional<ModbusRequestHead> RecogniseRequest(std::span<const uint8_t> frame);

// kNotJudged: the frame sent was not a request (a reply came, unchecked).
// kBroadcast: a write to slave 0 that nothing answered, as none may.
enum class ReplyVerdict { kNoReply, kGood, kException, kBad, kNotJudged, kBroadcast };
// kWrongEcho: a write's acknowledgement names another address, value or
// quantity. kCutShort: the start of the right reply, which needs longer on the
// wire than the read timing waits (told by the exchange, see ViewReply).
// kBadHeader: a Modbus TCP reply whose MBAP header is not the request's
// (protocol id, transaction id).
enum class ReplyFault {
  kNone,
  kWrongSlave,
  kWrongFunction,
  kWrongLength,
  kWrongByteCount,
  kBadCrc,
  kWrongEcho,
  kCutShort,
  kBadHeader
};

struct ReplyCheck {
  ReplyVerdict verdict = ReplyVerdict::kNoReply;
  uint8_t exception_code = 0;           // with Exception
  ReplyFault fault = ReplyFault::kNone;  // with Bad: the first thing found wrong
};

// True for the write functions 5, 6, 15 and 16.
bool IsWriteFunction(uint8_t function);

// Checks in this order: slave echoed, function echoed (or with 0x80 set: an
// exception), length as the function needs (3 + byte count + 2 for 1-4, with
// the byte count the quantity asks for; 8 for 5, 6, 15, 16; 5 for an
// exception), CRC, then a write's echo: address and value (5, 6) or address
// and quantity (15, 16). An empty reply is kNoReply, or kBroadcast for a write
// to slave 0.
ReplyCheck CheckReply(const ModbusRequestHead& request, std::span<const uint8_t> reply);

// The same for a request and a reply in frame text ("01 03 ... "): kNoReply
// for an empty reply. For a request that is not recognised, a reply whose
// function code has 0x80 set is still an exception (5 bytes, good CRC; bad
// otherwise); any other is kNotJudged.
ReplyCheck CheckFrameReply(const std::u16string& request_text, const std::u16string& reply_text);

// The complete length of the reply whose first bytes are `received`, once
// they say it; nullopt while too few bytes have arrived or when they do not
// answer `request` (then only the exchange's wait can end it).
std::optional<size_t> ExpectedReplyLength(const ModbusRequestHead& request,
                                          std::span<const uint8_t> received);
// The length of the good reply to `request`: 5 + the byte count for 1-4,
// 8 for the writes.
size_t FullReplyLength(const ModbusRequestHead& request);
// True when `received` is shorter than the reply to `request` and all it
// holds so far agrees with it (slave, function, byte count): a reply cut off.
bool IsReplyStart(const ModbusRequestHead& request, std::span<const uint8_t> received);
// True once `received` holds at least the reply's whole length.
bool ReplyComplete(const ModbusRequestHead& request, std::span<const uint8_t> received);

// "非法功能/Illegal function" ... for the codes 01-06, 08, 0A, 0B; empty for
// any other code.
std::u16string_view ExceptionName(uint8_t code);
std::u16string_view ReplyFaultName(ReplyFault fault);

// True for an exception and for a bad reply.
inline bool IsFaulty(const ReplyCheck& check) {
  return check.verdict == ReplyVerdict::kException || check.verdict == ReplyVerdict::kBad;
}

// What the response edit shows instead of values: "异常/Exception 02：非法数据地址/Illegal
// data address" or "回复错误/Bad reply：CRC错误/CRC error", or for a broadcast
// "广播：不等回复/Broadcast: no reply is expected". Empty for the other verdicts.
std::u16string ReplyCheckText(const ReplyCheck& check);
// The short mark put after a record line's reply: "[异常/Exception 02]" or
// "[CRC错误/CRC error]", or "[广播/Broadcast]". Empty for the other verdicts.
std::u16string ReplyCheckMark(const ReplyCheck& check);

}  // namespace qelmor
