// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/poll_log.h"

#include <gtest/gtest.h>

#include "codec/utf8.h"

namespace qelmor {
namespace {

// Two polls: a named poll of three registers from 10 on the default function, with rows for 10
// (Int16 scaled by 0.1, named T) and 11 (unnamed Int32). The second is an unnamed coil poll
// (function 1) of two bits from 4 with no rows, so its output is per bit.
std::vector<Poll> Polls() {
  Poll boiler;
  boiler.name = u"Boiler, east";  // a comma: quoted in the CSV
  boiler.start = 10;
  boiler.quantity = 3;
  PollRow temperature;
  temperature.name = u"T";
  temperature.address = 10;
  temperature.format.type = ValueType::kInt16;
  temperature.format.scale = 0.1;
  temperature.format.unit = u"°C";
  PollRow unnamed;
  unnamed.address = 11;
  unnamed.format.type = ValueType::kInt32;
  boiler.rows = {temperature, unnamed};
  Poll coils;
  coils.function = 1;
  coils.start = 4;
  coils.quantity = 2;
  return {boiler, coils};
}

// A status whose last outcome is good and whose values are the given registers or bits.
PollStatus Good(std::vector<uint16_t> values) {
  PollStatus status;
  status.last = PollOutcome::kGood;
  status.values = std::move(values);
  return status;
}

TEST(PollLog, ShowsEachRowByNameOrAddressAndEachBitOfAPollWithoutRows) {
  const std::vector<Poll> polls = Polls();
  // T is 235 × 0.1 = 23.5 °C. Row 11 is an Int32 over 0xFFFF, 0xFFFE, which is 0xFFFFFFFE, or -2
  // as signed. It has no name, so its address labels it.
  EXPECT_EQ(ToUtf8(PollCycleLine(polls[0], 0, Good({235, 0xFFFF, 0xFFFE}))),
            "Boiler, east\tT=23.5 °C\t11=-2");
  // The unnamed poll is labelled by the index passed, here 1. Having no rows, it shows each bit by
  // its address, 4 and 5.
  EXPECT_EQ(ToUtf8(PollCycleLine(polls[1], 1, Good({1, 0}))), "poll 1\t4=1\t5=0");
  PollStatus late = Good({1, 1});
  late.late = true;
  // A late status adds its lag as the last tab-separated field.
  late.lag = std::chrono::milliseconds(1250);
  EXPECT_EQ(ToUtf8(PollCycleLine(polls[1], 1, late)), "poll 1\t4=1\t5=1\tlate 1250 ms");
  PollStatus silent;
  silent.last = PollOutcome::kNoReply;
  // With no reply there are no values, only the outcome text after the name.
  EXPECT_EQ(ToUtf8(PollCycleLine(polls[0], 0, silent)), "Boiler, east\t无回复/No reply");
}

TEST(PollLog, NamesUnnamedRowsByOneBasedRegisterNumbersWhenAsked) {
  std::vector<Poll> polls = Polls();
  // Asked for one-based numbers, the unnamed row at 11 becomes 40012, while the named row keeps
  // its name. The Int32 over 0 and 7 shows as 7.
  EXPECT_EQ(ToUtf8(PollCycleLine(polls[0], 0, Good({235, 0, 7}), true)),
            "Boiler, east\tT=23.5 °C\t40012=7");
  // Coils 4 and 5 become the five-digit 00005 and 00006.
  EXPECT_EQ(ToUtf8(PollCycleLine(polls[1], 1, Good({1, 0}), true)), "poll 1\t00005=1\t00006=0");
  EXPECT_EQ(PollCsvHeader(polls, true),
            "time,poll,status,\"Boiler, east/T\",\"Boiler, east/40012\",poll 1/00005,poll 1/00006\r\n");
}

TEST(PollLog, WritesEveryValueInItsOwnColumn) {
  const std::vector<Poll> polls = Polls();
  // Three fixed columns, then one per row or bit in poll order, each headed "poll/label". Fields
  // holding a comma are quoted.
  EXPECT_EQ(PollCsvHeader(polls), "time,poll,status,\"Boiler, east/T\",\"Boiler, east/11\",poll 1/4,poll 1/5\r\n");
  // Poll 0 fills only its own two columns; poll 1's columns stay empty so every value keeps the
  // header's column.
  EXPECT_EQ(PollCsvRow("T0", polls, 0, Good({235, 0, 7})),
            "T0,\"Boiler, east\",正常/Good,23.5 °C,7,,\r\n");
  EXPECT_EQ(PollCsvRow("T1", polls, 1, Good({0, 1})), "T1,poll 1,正常/Good,,,0,1\r\n");
  PollStatus exception;
  exception.last = PollOutcome::kException;
  exception.last_check.verdict = ReplyVerdict::kException;
  exception.last_check.exception_code = 2;
  // The status column names exception code 2 from last_check. With no values, all four value
  // columns stay empty.
  EXPECT_EQ(PollCsvRow("T2", polls, 1, exception),
            "T2,poll 1,异常/Exception 02：非法数据地址/Illegal data address,,,,\r\n");
}

}  // namespace
}  // namespace qelmor
