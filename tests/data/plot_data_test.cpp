// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/plot_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "codec/utf8.h"
#include "fake_line.h"

namespace qelmor {
namespace {

using testing::FixedTime;

TEST(PlotData, OneSeriesPerValueKeptToItsBound) {
  // 100 is the bound per series. 1000 adds of two values each leave only the last 100 points of
  // each series.
  PlotData data(100);
  for (int n = 0; n < 1000; ++n) {
    // Reply ">+n-n" carries the two signed numbers n and -n, which go to series 0 and 1.
    const std::u16string reply = FromUtf8(">+" + std::to_string(n) + "-" + std::to_string(n));
    ASSERT_TRUE(data.Add(MakeRecordEntry(FixedTime(), u"#01", reply, ValueKind::kSignedNumbers)));
  }
  ASSERT_EQ(data.series_count(), 2u);
  for (size_t s = 0; s < 2; ++s) {
    ASSERT_EQ(data.series(s).size(), 100u);
    // The oldest point kept comes from add 900, since 1000 - 100 = 900.
    EXPECT_EQ(data.series(s).front().value, s == 0 ? 900 : -900);
    EXPECT_EQ(data.series(s).back().value, s == 0 ? 999 : -999);
  }
  // Add returns false for entries that give nothing to plot, here a '!' reply and a kNone entry.
  EXPECT_FALSE(data.Add(MakeRecordEntry(FixedTime(), u"#01", u"!01", ValueKind::kSignedNumbers)));
  EXPECT_FALSE(data.Add(MakeRecordEntry(FixedTime(), u"x", u"000A ", ValueKind::kNone)));
  data.Clear();
  EXPECT_EQ(data.series_count(), 0u);
}

TEST(Decimate, FewPointsStayAndManyKeepEveryPeak) {
  std::deque<PlotPoint> points;
  for (int i = 0; i < 10; ++i) points.push_back({double(i), double(i)});
  EXPECT_EQ(Decimate(points, 10).size(), 10u);

  points.clear();
  for (int i = 0; i < 10000; ++i) points.push_back({double(i), std::sin(i / 50.0)});
  points[4321].value = 7;
  points[8765].value = -7;
  // The size check below allows four times the argument. The spikes at 4321 and 8765 must remain
  // the extremes, and the first and last times must be kept.
  const auto drawn = Decimate(points, 200);
  EXPECT_LE(drawn.size(), 800u);
  EXPECT_EQ(drawn.front().time_ms, 0);
  EXPECT_EQ(drawn.back().time_ms, 9999);
  EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end(),
                             [](auto& a, auto& b) { return a.time_ms < b.time_ms; }));
  const auto [low, high] = std::minmax_element(drawn.begin(), drawn.end(),
                                               [](auto& a, auto& b) { return a.value < b.value; });
  EXPECT_EQ(high->value, 7);
  EXPECT_EQ(low->value, -7);
}

}  // namespace
}  // namespace qelmor
