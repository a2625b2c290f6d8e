// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/poll.h"

#include "codec/modbus_frame.h"
#include "codec/reply_values.h"
#include "codec/utf8.h"

namespace qelmor {

bool ReadsBits(const Poll& poll) {
  return poll.function == 1 || poll.function == 2;
}

PollCheck CheckPoll(const Poll& poll) {
  // Checks run in this order: function, slave, request, period, then each row in turn; the first
  // failure is the one reported.
  if (poll.function < 1 || poll.function > 4) return {PollProblem::kNotARead};
  if (poll.slave < 1 || poll.slave > 247) return {PollProblem::kBadSlave};
  const RequestProblem request = CheckRequest(poll.slave, poll.function, poll.start, poll.quantity);
  if (request != RequestProblem::kNone) return {PollProblem::kBadRequest, request};
  if (poll.period_ms < kMinPollPeriodMs || poll.period_ms > kMaxPollPeriodMs) {
    return {PollProblem::kBadPeriod};
  }
  for (size_t i = 0; i < poll.rows.size(); ++i) {
    const PollRow& row = poll.rows[i];
    const bool bit = row.format.type == ValueType::kBit;
    // A bit row fits only functions 1 and 2, and a register type only 3 and 4.
    if (bit != ReadsBits(poll)) return {PollProblem::kRowKind, RequestProblem::kNone, i};
    if (CheckValueFormat(row.format) != ValueFormatProblem::kNone) {
      return {PollProblem::kRowFormat, RequestProblem::kNone, i};
    }
    // The row's offset within the poll's range: with start 100 and quantity 10, a row at 108 of
    // width 2 ends at 10 and fits, while width 3 does not.
    const int first = row.address - poll.start;
    if (first < 0 || first + RegisterWidth(row.format) > poll.quantity) {
      return {PollProblem::kRowOutside, RequestProblem::kNone, i};
    }
  }
  return {};
}

std::vector<uint8_t> PollRequest(const Poll& poll) {
  return ReadRequestBytes(poll.slave, poll.function, poll.start, poll.quantity);
}

std::vector<uint16_t> PollValues(const Poll& poll, std::span<const uint8_t> reply) {
  if (ReadsBits(poll)) return ReplyBits(reply, poll.quantity);
  std::vector<uint16_t> words = ReplyRegisters(reply);
  // A reply with more registers than were asked for is cut to the quantity.
  if (words.size() > static_cast<size_t>(poll.quantity))
    words.resize(static_cast<size_t>(poll.quantity));
  return words;
}

// With one_based, function 3, address 0 gives 4 * 10000 + 1 = 40001; address 9999 gives number
// 10000, so 4 * 100000 + 10000 = 410000. Function 1 has area 0, so its numbers carry no area
// digit.
int64_t ShownAddress(int function, int address, bool one_based) {
  if (!one_based) return address;
  int64_t area = 0;
  switch (function) {
    case 2:
      area = 1;
      break;
    case 3:
      area = 4;
      break;
    case 4:
      area = 3;
      break;
    default:
      break;
  }
  const int64_t number = int64_t{address} + 1;
  return area * (number <= 9999 ? 10000 : 100000) + number;
}

std::u16string ShownAddressText(int function, int address, bool one_based) {
  std::u16string text = FromUtf8(std::to_string(ShownAddress(function, address, one_based)));
  if (!one_based) return text;
  // The zeros make up the area digit that area 0 leaves out: function 1, address 0 gives "1",
  // padded to "00001"; address 9999 gives "10000", padded to "010000".
  const size_t digits = int64_t{address} + 1 <= 9999 ? 5 : 6;
  if (text.size() < digits) text.insert(0, digits - text.size(), u'0');
  return text;
}

std::span<const uint16_t> RowWords(const Poll& poll, const PollRow& row,
                                   std::span<const uint16_t> values) {
  const int first = row.address - poll.start;
  const int width = RegisterWidth(row.format);
  // Uses the same offset as CheckPoll, but against the values actually received, so a short reply
  // gives an empty span.
  if (first < 0 || static_cast<size_t>(first + width) > values.size()) return {};
  return values.subspan(static_cast<size_t>(first), static_cast<size_t>(width));
}

RowText RowValueText(const Poll& poll, const PollRow& row, std::span<const uint16_t> values) {
  const std::span<const uint16_t> words = RowWords(poll, row, values);
  if (words.empty()) return {};
  // A bit row has no raw hex text.
  if (row.format.type == ValueType::kBit) return {ValueText(words, row.format), {}};
  return {ValueText(words, row.format), RegistersHexText(words)};
}

}  // namespace qelmor
