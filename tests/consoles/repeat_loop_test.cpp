#include "consoles/repeat_loop.h"

#include <gtest/gtest.h>

#include "consoles/console_messages.h"

namespace qelmor {
namespace {

TEST(ReadPeriod, DecimalDigitsOrZero) {
  struct Case {
    std::u16string_view text;
    unsigned period;
  };
  for (const Case& c : {Case{u"1000", 1000}, Case{u"200", 200}, Case{u"", 0}, Case{u"  ", 0},
                        Case{u" 250 ", 250}, Case{u"12a", 0}, Case{u"-5", 0},
                        Case{u"0004294967295", 4294967295u}, Case{u"4294967296", 0}}) {
    EXPECT_EQ(ReadPeriod(c.text), c.period) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(TimerInterval, LongPeriodsRunAtTheTimerMaximum) {
  EXPECT_EQ(TimerInterval(200), 200);
  EXPECT_EQ(TimerInterval(4294967295u), 2147483647);
}

TEST(RepeatLoop, ContinueChecksPortThenPeriodThenRunning) {
  RepeatLoop loop(200, kPeriodBelow200);
  struct Case {
    bool port_open;
    std::u16string_view period;
    bool started;
    std::u16string_view message;
  };
  for (const Case& c :
       {Case{false, u"1000", false, kPortNotOpen}, Case{true, u"199", false, kPeriodBelow200},
        Case{true, u"", false, kPeriodBelow200}}) {
    const LoopStart start = loop.Continue(c.port_open, c.period);
    EXPECT_EQ(start.started, c.started);
    EXPECT_EQ(start.message, c.message);
    EXPECT_FALSE(loop.running());
  }
  const LoopStart start = loop.Continue(true, u"200");
  EXPECT_TRUE(start.started);
  EXPECT_EQ(start.interval, 200);
  EXPECT_TRUE(start.message.empty());
  EXPECT_TRUE(loop.running());
}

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
