// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/poll.h"

#include <gtest/gtest.h>

#include <vector>

#include "codec/utf8.h"

namespace qelmor {
namespace {

// The register width defaults to 1; callers pass more for multi-register text or hex.
PollRow Row(int address, ValueType type, int registers = 1) {
  PollRow row;
  row.address = address;
  row.format.type = type;
  row.format.registers = registers;
  return row;
}

// A poll of `quantity` items from `start`, with the other fields at Poll's defaults.
Poll Holding(int start, int quantity, std::vector<PollRow> rows = {}) {
  Poll poll;
  poll.start = start;
  poll.quantity = quantity;
  poll.rows = std::move(rows);
  return poll;
}

TEST(Poll, ChecksTheRequestThePeriodAndEveryRow) {
  struct Case {
    const char* what;
    Poll poll;
    PollProblem problem;
    size_t row;
  };
  // The bit rows sit at the first and last of the 16 coils, so both ends of the range are
  // accepted.
  Poll coils = Holding(0, 16, {Row(0, ValueType::kBit), Row(15, ValueType::kBit)});
  coils.function = 1;
  Poll coil_as_int = coils;
  coil_as_int.rows.push_back(Row(1, ValueType::kInt16));
  Poll write = Holding(0, 1);
  write.function = 6;
  Poll broadcast = Holding(0, 1);
  broadcast.slave = 0;
  Poll slave_248 = Holding(0, 1);
  slave_248.slave = 248;
  Poll fast = Holding(0, 1);
  fast.period_ms = kMinPollPeriodMs - 1;
  Poll scaled_to_nothing = Holding(0, 1, {Row(0, ValueType::kInt16)});
  scaled_to_nothing.rows[0].format.scale = 0;
  // In "good", rows 100 and 106 fall within 100..109. "row-past-end" fails on its second row
  // because an Int32 at 13 also needs 14, past 10..13. "text-past-end" needs 1..4 against 0..3.
  // "past-65535" runs past the last address.
  const Case cases[] = {
      {"good", Holding(100, 10, {Row(100, ValueType::kInt16), Row(106, ValueType::kFloat64)}),
       PollProblem::kNone, 0},
      {"coils", coils, PollProblem::kNone, 0},
      {"write", write, PollProblem::kNotARead, 0},
      {"broadcast", broadcast, PollProblem::kBadSlave, 0},
      {"slave-248", slave_248, PollProblem::kBadSlave, 0},
      {"126-registers", Holding(0, 126), PollProblem::kBadRequest, 0},
      {"past-65535", Holding(65535, 2), PollProblem::kBadRequest, 0},
      {"too-fast", fast, PollProblem::kBadPeriod, 0},
      {"row-before", Holding(10, 4, {Row(10, ValueType::kInt16), Row(9, ValueType::kInt16)}),
       PollProblem::kRowOutside, 1},
      {"row-past-end", Holding(10, 4, {Row(12, ValueType::kInt32), Row(13, ValueType::kInt32)}),
       PollProblem::kRowOutside, 1},
      {"text-past-end", Holding(0, 4, {Row(1, ValueType::kAscii, 4)}), PollProblem::kRowOutside, 0},
      {"hex-3", Holding(0, 4, {Row(0, ValueType::kHex, 3)}), PollProblem::kRowFormat, 0},
      {"scale-0", scaled_to_nothing, PollProblem::kRowFormat, 0},
      {"bit-on-registers", Holding(0, 4, {Row(0, ValueType::kBit)}), PollProblem::kRowKind, 0},
      {"int-on-coils", coil_as_int, PollProblem::kRowKind, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PollCheck check = CheckPoll(c.poll);
    EXPECT_EQ(check.problem, c.problem);
    // The row index is compared only for row-level problems, which order at or after kRowOutside.
    if (c.problem != PollProblem::kNone && c.problem >= PollProblem::kRowOutside) {
      EXPECT_EQ(check.row, c.row);
    }
  }
}

TEST(Poll, ShowsEachRowFromItsOwnRegisters) {
  Poll poll = Holding(40, 6);
  PollRow temperature = Row(41, ValueType::kInt16);
  temperature.format.scale = 0.1;
  temperature.format.unit = u"°C";
  PollRow energy = Row(42, ValueType::kUInt32);
  energy.format.order = ByteOrder::kCDAB;
  // Values are indexed by address minus start: 41 is values[1] = 235, which is 23.5 °C and raw
  // 00eb. CDAB swaps the words at 42–43, so 0x0002, 0x0001 become 0x00010002 = 65538. The raw text
  // keeps received order.
  const std::vector<uint16_t> values{0, 235, 0x0002, 0x0001, 7, 8};
  const RowText t = RowValueText(poll, temperature, values);
  EXPECT_EQ(ToUtf8(t.value), "23.5 °C");
  EXPECT_EQ(ToUtf8(t.raw), "00eb");
  const RowText e = RowValueText(poll, energy, values);
  EXPECT_EQ(ToUtf8(e.value), "65538");
  EXPECT_EQ(ToUtf8(e.raw), "0002 0001");
  // A short reply reaches only some rows.
  const std::vector<uint16_t> few{0, 235, 2};
  // Three values cover only 40..42. Energy needs 43 as well, so its value is empty, while
  // temperature at 41 still shows.
  EXPECT_EQ(RowValueText(poll, energy, few).value, u"");
  EXPECT_EQ(ToUtf8(RowValueText(poll, temperature, few).value), "23.5 °C");
}

TEST(Poll, ShowsAddressesAsProtocolAddressesOrOneBasedNumbers) {
  struct Case {
    int function;
    int address;
    bool one_based;
    int64_t shown;
  };
  // One-based numbers add 1 and a prefix by function: 4 for function 3, 3 for 4, 1 for 2, 0 for 1.
  // The prefix is put in front even past five digits, so 9999 becomes 410000 and 65535 becomes
  // 465536. Without the flag the protocol address shows unchanged.
  const Case cases[] = {
      {3, 0, false, 0},         {3, 0, true, 40001},     {3, 9998, true, 49999},
      {3, 9999, true, 410000},  {3, 65535, true, 465536}, {4, 0, true, 30001},
      {2, 99, true, 10100},     {1, 0, true, 1},          {1, 65535, false, 65535},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownAddress(c.function, c.address, c.one_based), c.shown)
        << c.function << " " << c.address;
  }
}

}  // namespace
}  // namespace qelmor
