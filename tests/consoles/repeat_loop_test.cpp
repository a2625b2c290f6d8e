// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/repeat_loop.h"

#include <gtest/gtest.h>

#include "consoles/console_messages.h"

namespace qelmor {
namespace {

// ReadPeriod's cases. Empty or blank text reads as 0 with no problem, because the 200 minimum is
// enforced by RepeatLoop and not here. Spaces around the digits are trimmed, but a space between
// digits is not a number. Leading zeros are ignored. The largest value accepted is 2147483647;
// 2147483648 and every longer number is reported as kPeriodTooLarge rather than wrapping around to
// a small value.
TEST(ReadPeriod, DecimalDigitsOrWhatIsWrong) {
  struct Case {
    std::u16string_view text;
    unsigned period;
    std::u16string_view problem;
  };
  for (const Case& c :
       {Case{u"1000", 1000, u""}, Case{u"200", 200, u""}, Case{u"", 0, u""}, Case{u"  ", 0, u""},
        Case{u" 250 ", 250, u""}, Case{u"70000", 70000, u""},
        Case{u"0002147483647", 2147483647u, u""}, Case{u"12a", 0, kPeriodNotANumber},
        Case{u"-5", 0, kPeriodNotANumber}, Case{u"1 0", 0, kPeriodNotANumber},
        Case{u"2147483648", 0, kPeriodTooLarge}, Case{u"4294967296", 0, kPeriodTooLarge},
        Case{u"99999999999", 0, kPeriodTooLarge},
        Case{u"999999999999999999999999999999", 0, kPeriodTooLarge}}) {
    const PeriodReading reading = ReadPeriod(c.text);
    // Each UTF-16 unit is narrowed to a char so that a failure shows which input it came from;
    // this works only because every case is ASCII.
    const std::string shown(c.text.begin(), c.text.end());
    EXPECT_EQ(reading.value, c.period) << shown;
    EXPECT_EQ(reading.problem, c.problem) << shown;
  }
}

// The checks run in a fixed order. A closed port is reported even when the period is good. Empty
// text reads as 0 and so fails the minimum; it is not treated as not-a-number. A period too large
// is reported as such and not as below the minimum. After each refusal the loop stays stopped.
TEST(RepeatLoop, ContinueChecksPortThenPeriodThenRunning) {
  // Takes the minimum period and the message to return when a period falls below it.
  RepeatLoop loop(200, kPeriodBelow200);
  struct Case {
    bool port_open;
    std::u16string_view period;
    bool started;
    std::u16string_view message;
  };
  for (const Case& c :
       {Case{false, u"1000", false, kPortNotOpen}, Case{true, u"199", false, kPeriodBelow200},
        Case{true, u"", false, kPeriodBelow200}, Case{true, u"99999999999", false, kPeriodTooLarge},
        Case{true, u"1e3", false, kPeriodNotANumber}}) {
    const LoopStart start = loop.Continue(c.port_open, c.period);
    EXPECT_EQ(start.started, c.started);
    EXPECT_EQ(start.message, c.message);
    EXPECT_FALSE(loop.running());
  }
  // 200 equals the minimum, so the bound is inclusive and the loop starts with that interval.
  const LoopStart start = loop.Continue(true, u"200");
  EXPECT_TRUE(start.started);
  EXPECT_EQ(start.interval, 200);
  EXPECT_TRUE(start.message.empty());
  EXPECT_TRUE(loop.running());
}

TEST(RepeatLoop, TheLongestPeriodRunsAsTyped) {
  RepeatLoop loop(200, kPeriodBelow200);
  // The largest period ReadPeriod takes is passed through to the interval unchanged.
  const LoopStart start = loop.Continue(true, u"2147483647");
  EXPECT_TRUE(start.started);
  EXPECT_EQ(start.interval, 2147483647);
}

// Calling Continue on a running loop with a good period neither restarts it nor reports anything.
// A bad period still returns its message, and the loop keeps running. Stop returns true only when
// it actually stops a running loop.
TEST(RepeatLoop, ContinueWhileRunningAndStopWhileStoppedDoNothing) {
  RepeatLoop loop(300, kPeriodBelow300);
  EXPECT_FALSE(loop.Stop());
  ASSERT_TRUE(loop.Continue(true, u"300").started);
  const LoopStart again = loop.Continue(true, u"5000");
  EXPECT_FALSE(again.started);
  EXPECT_TRUE(again.message.empty());
  EXPECT_EQ(loop.Continue(true, u"299").message, kPeriodBelow300);
  EXPECT_TRUE(loop.running());
  EXPECT_TRUE(loop.Stop());
  EXPECT_FALSE(loop.running());
  EXPECT_FALSE(loop.Stop());
}

}  // namespace
}  // namespace qelmor
