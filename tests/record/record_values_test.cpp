// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/record_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/exchange_record.h"
#include "consoles/modbus_console.h"
#include "fake_line.h"

namespace qelmor {
namespace {

using testing::FixedTime;

// Copies each item ReplyValues yields into an owned u16string, so a whole reply's values compare
// in one EXPECT_EQ against a vector of expected texts.
std::vector<std::u16string> Values(ValueKind kind, std::u16string_view reply) {
  std::vector<std::u16string> texts;
  for (auto v : ReplyValues(kind, reply)) texts.emplace_back(v);
  return texts;
}

// Signed-number replies split at each sign and keep the digits and point after it, so ">-5+7."
// gives "-5" and "+7.". Signs with no digit after them give nothing. Word kinds split at spaces.
// The kNone row shows that a Modbus text yields nothing when its kind has no values.
TEST(ReplyValues, EachKindSplitsItsReply) {
  struct Case {
    ValueKind kind;
    std::u16string_view reply;
    std::vector<std::u16string> values;
  };
  const Case cases[] = {
      {ValueKind::kSignedNumbers,
       u">+01.234-05.678+00.000\r",
       {u"+01.234", u"-05.678", u"+00.000"}},
      {ValueKind::kSignedNumbers, u">-5+7.", {u"-5", u"+7."}},
      // Address and data digits without a sign are no analog values.
      {ValueKind::kSignedNumbers, u"!017017\r", {}},
      {ValueKind::kSignedNumbers, u">+-+.+", {}},
      {ValueKind::kDecimalWords, u"00010 00011 ", {u"00010", u"00011"}},
      {ValueKind::kDecimalWords, u"-2147483648 ", {u"-2147483648"}},
      {ValueKind::kHexWords, u"000A 000B ", {u"000A", u"000B"}},
      {ValueKind::kDecimalWords, u"", {}},
      {ValueKind::kNone, u"01 03 04 00 0a ", {}},
  };
  for (const Case& c : cases) {
    // The message narrows each char16_t to char, which prints these ASCII-only replies as they
    // are.
    EXPECT_EQ(Values(c.kind, c.reply), c.values) << std::string(c.reply.begin(), c.reply.end());
  }
}

// A text must be a whole number of its kind, or the result is nullopt: "nan", a trailing "1x", an
// empty hex text and a fullwidth digit are all refused. "FFFF" reads as 65535, not as a negative
// word.
TEST(ValueNumber, NumbersOfEachKindAndTextsThatAreNone) {
  struct Case {
    ValueKind kind;
    std::u16string_view text;
    std::optional<double> number;
  };
  const Case cases[] = {
      {ValueKind::kSignedNumbers, u"+01.234", 1.234},
      {ValueKind::kSignedNumbers, u"-05.678", -5.678},
      {ValueKind::kDecimalWords, u"10.000000", 10.0},
      {ValueKind::kDecimalWords, u"-2147483648", -2147483648.0},
      {ValueKind::kHexWords, u"000A", 10.0},
      {ValueKind::kHexWords, u"FFFF", 65535.0},
      {ValueKind::kDecimalWords, u"nan", std::nullopt},
      {ValueKind::kDecimalWords, u"1x", std::nullopt},
      {ValueKind::kHexWords, u"", std::nullopt},
      {ValueKind::kDecimalWords, u"１", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueNumber(c.kind, c.text), c.number) << std::string(c.text.begin(), c.text.end());
  }
}

// Only format indices 1 through 8 give values: 1 gives hex words, 2 through 8 give decimal words,
// and 0, negatives and 9 give kNone.
TEST(ModbusValueKind, OnlyDecodedFormatsHaveValues) {
  EXPECT_EQ(ModbusValueKind(-1), ValueKind::kNone);
  EXPECT_EQ(ModbusValueKind(0), ValueKind::kNone);
  EXPECT_EQ(ModbusValueKind(1), ValueKind::kHexWords);
  for (int f = 2; f <= 8; ++f) EXPECT_EQ(ModbusValueKind(f), ValueKind::kDecimalWords) << f;
  EXPECT_EQ(ModbusValueKind(9), ValueKind::kNone);
}

// The line joins the time, the command and the reply into one text, and command() and reply() read
// the parts back from the entry.
TEST(RecordEntry, PartsOfTheLineAndTheTime) {
  const RecordEntry entry = MakeRecordEntry(FixedTime(), u"$01M", u"!01\r", ValueKind::kNone);
  EXPECT_EQ(entry.line, u"2023-09-14 08:05:09 发送/Send：$01M 回复/Reply：!01\r\r\n");
  EXPECT_EQ(entry.command(), u"$01M");
  EXPECT_EQ(entry.reply(), u"!01\r");
  // The fixed time is not now: its milliseconds read as 0.
  EXPECT_EQ(entry.unix_ms % 1000, 0);
  // Adding the offset back gives local wall time counted as if it were UTC, so the check holds in
  // any zone. At +08:00 the offset is 480 min, and 1694649909 + 28800 gives 1694678709.
  EXPECT_EQ(entry.unix_ms / 1000 + entry.utc_offset_min * 60,
            1694678709);  // 2023-09-14 08:05:09 as if it were UTC

  // A NUL in the command ends command() at "$0", and reply() then comes back empty. A NUL in the
  // reply ends reply() at the NUL.
  const std::u16string cut(u"$0\0M", 4);
  const RecordEntry cut_entry = MakeRecordEntry(FixedTime(), cut, u"!01", ValueKind::kNone);
  EXPECT_EQ(cut_entry.command(), u"$0");
  EXPECT_EQ(cut_entry.reply(), u"");
  const RecordEntry nul_reply =
      MakeRecordEntry(FixedTime(), u"#01", std::u16string(u">+1\0+2", 6), ValueKind::kNone);
  EXPECT_EQ(nul_reply.reply(), u">+1");
}

// Entries are indexed newest first: after five adds with a limit of 3, entry(0) is "e" and
// entry(2) is "c". Listeners still hear all five adds, dropped ones included.
TEST(ExchangeRecord, KeepsTheNewestLinesAndCountsTheDropped) {
  ExchangeRecord record;
  record.set_limit(3);
  std::vector<std::u16string> heard;
  const Listening listening =
      record.AddListener([&](const RecordEntry& e) { heard.emplace_back(e.command()); });
  for (char16_t c : std::u16string(u"abcde")) record.Add(FixedTime(), std::u16string(1, c), u"1");
  EXPECT_EQ(record.size(), 3u);
  EXPECT_EQ(record.dropped(), 2u);
  EXPECT_EQ(record.entry(0).command(), u"e");
  EXPECT_EQ(record.entry(2).command(), u"c");
  EXPECT_EQ(heard, (std::vector<std::u16string>{u"a", u"b", u"c", u"d", u"e"}));
  // Lowering the limit drops two more at once, so dropped goes from 2 to 4. Clear sets the count
  // back to zero.
  record.set_limit(1);
  EXPECT_EQ(record.size(), 1u);
  EXPECT_EQ(record.dropped(), 4u);
  record.Clear();
  EXPECT_EQ(record.dropped(), 0u);
}

}  // namespace
}  // namespace qelmor

namespace qelmor {
namespace {

// The third argument is the display format. Format 2 on a good reply gives decimal words, and
// format 0 gives none.
TEST(ModbusReplyValues, OnlyAGoodDecodedReplyHasValues) {
  const std::u16string request = u"01 03 00 00 00 02 c4 0b ";
  EXPECT_EQ(ModbusConsole::ViewReply(request, u"01 03 04 00 0a 00 0b 9b f6 ", 2).values,
            ValueKind::kDecimalWords);
  EXPECT_EQ(ModbusConsole::ViewReply(request, u"01 03 04 00 0a 00 0b 9b f6 ", 0).values,
            ValueKind::kNone);
  // A bad CRC: the reply is recorded as received with its mark, no values.
  EXPECT_EQ(ModbusConsole::ViewReply(request, u"01 03 04 00 0a 00 0b 00 00 ", 2).values,
            ValueKind::kNone);
}

}  // namespace
}  // namespace qelmor
