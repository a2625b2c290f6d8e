// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A poll: one read request a register table repeats on its own period, and
// the rows that show the values of its reply.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codec/modbus_request_check.h"
#include "codec/register_value.h"

namespace qelmor {

struct PollRow {
  std::u16string name;
  int address = 0;  // the protocol address of its first register (or its coil)
  ValueFormat format;
};

struct Poll {
  std::u16string name;
  int slave = 1;
  int function = 3;  // 1 coils, 2 discrete inputs, 3 holding, 4 input registers
  int start = 0;
  int quantity = 1;
  int period_ms = 1000;
  bool enabled = true;
  // Writes even one register with function 16, for devices that take no 6.
  bool write_multiple = false;
  std::vector<PollRow> rows;
};

// The periods a poll may have.
inline constexpr int kMinPollPeriodMs = 10;
inline constexpr int kMaxPollPeriodMs = 86'400'000;

enum class PollProblem {
  kNone,
  kNotARead,       // a function other than 1-4
  kBadSlave,       // not 1-247 (0 would be a broadcast, which nobody answers)
  kBadRequest,     // see PollCheck::request
  kBadPeriod,      // outside kMinPollPeriodMs-kMaxPollPeriodMs
  kRowOutside,     // a row's registers are not all within the poll's
  kRowFormat,      // a row's width or scale (CheckValueFormat)
  kRowKind,        // a bit row on registers, or a register type on coils
};

struct PollCheck {
  PollProblem problem = PollProblem::kNone;
  RequestProblem request = RequestProblem::kNone;  // with kBadRequest
  size_t row = 0;                                  // with the row problems
  bool ok() const { return problem == PollProblem::kNone; }
};

// The first thing wrong with a poll, rows in order.
PollCheck CheckPoll(const Poll& poll);

// True for functions 1 and 2: the poll reads bits, one a row.
bool ReadsBits(const Poll& poll);

// The request of a poll that checks good.
std::vector<uint8_t> PollRequest(const Poll& poll);

// The values of a good reply: the registers (3, 4) or the bits (1, 2), one
// a coil, first first; as many as the poll asks for.
std::vector<uint16_t> PollValues(const Poll& poll, std::span<const uint8_t> reply);

// The number shown for a protocol address: itself, or with one-based
// numbering as device manuals print it, 1 + the address after the area's
// digit: 00001 coils, 10001 discrete inputs, 30001 input registers, 40001
// holding registers (six digits, 400001, from address 9999 on).
int64_t ShownAddress(int function, int address, bool one_based);
// ShownAddress as text, one-based numbers with their area digit also for
// coils: 00001, 010000.
std::u16string ShownAddressText(int function, int address, bool one_based);

// The row's registers (or its bit) within the values of its poll's reply;
// empty when the values do not reach the row.
std::span<const uint16_t> RowWords(const Poll& poll, const PollRow& row,
                                   std::span<const uint16_t> values);

// A row's value (ValueText) and its registers as hex, from the values of its
// poll's reply; both empty when the values do not reach the row.
struct RowText {
  std::u16string value;
  std::u16string raw;
};
RowText RowValueText(const Poll& poll, const PollRow& row, std::span<const uint16_t> values);

}  // namespace qelmor
