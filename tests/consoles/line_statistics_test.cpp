// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/line_statistics.h"

#include <gtest/gtest.h>

namespace qelmor {
namespace {

using std::chrono::microseconds;

// The silent exchange counts toward exchanges and no_reply but adds no time. The mean is therefore
// (3200 + 1000 + 5800) / 3 = 3333 µs with the fraction dropped. The text shows each time in
// milliseconds to one decimal, so 3333 µs appears as 3.3.
TEST(LineStatistics, CountsRepliesAndTimesOnlyWhatCame) {
  LineStatistics statistics;
  statistics.Count(LineStatistics::Reply::kGood, microseconds(3200));
  statistics.Count(LineStatistics::Reply::kNone, std::nullopt);
  statistics.Count(LineStatistics::Reply::kBad, microseconds(1000));
  statistics.Count(LineStatistics::Reply::kGood, microseconds(5800));
  EXPECT_EQ(statistics.exchanges(), 4u);
  EXPECT_EQ(statistics.good(), 2u);
  EXPECT_EQ(statistics.no_reply(), 1u);
  EXPECT_EQ(statistics.bad(), 1u);
  EXPECT_EQ(statistics.last_time(), microseconds(5800));
  EXPECT_EQ(statistics.min_time(), microseconds(1000));
  EXPECT_EQ(statistics.mean_time(), microseconds(3333));
  EXPECT_EQ(statistics.max_time(), microseconds(5800));
  EXPECT_EQ(statistics.Text(),
            u"交换/Exchanges 4  正常/Good 2  无回复/No reply 1  错误/Bad 1  回复时间/Reply ms "
            u"最近/last 5.8 最小/min 1.0 平均/mean 3.3 最大/max 5.8");
  // Reset drops the times as well as the counts. With nothing timed, mean_time is empty rather
  // than zero.
  statistics.Reset();
  EXPECT_EQ(statistics.exchanges(), 0u);
  EXPECT_FALSE(statistics.mean_time());
}

// For text replies, an empty one counts as no reply and the full "!017017\r" as good. The shorter
// "!0170", which lacks the trailing CR, counts as bad.
TEST(LineStatistics, CountingRules) {
  EXPECT_EQ(CountedAs(u""), LineStatistics::Reply::kNone);
  EXPECT_EQ(CountedAs(u"!017017\r"), LineStatistics::Reply::kGood);
  EXPECT_EQ(CountedAs(u"!0170"), LineStatistics::Reply::kBad);
  const std::pair<ReplyVerdict, LineStatistics::Reply> verdicts[] = {
      {ReplyVerdict::kNoReply, LineStatistics::Reply::kNone},
      {ReplyVerdict::kGood, LineStatistics::Reply::kGood},
      {ReplyVerdict::kNotJudged, LineStatistics::Reply::kGood},
      {ReplyVerdict::kException, LineStatistics::Reply::kBad},
      {ReplyVerdict::kBad, LineStatistics::Reply::kBad},
  };
  // Only the verdict decides the count here: the other two fields stay at 0 and kNone. kNotJudged
  // counts as good, and kException counts as bad alongside kBad.
  for (const auto& [verdict, counted] : verdicts) {
    EXPECT_EQ(CountedAs(ReplyCheck{verdict, 0, ReplyFault::kNone}), counted);
  }
}

}  // namespace
}  // namespace qelmor
