// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/plot_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "codec/utf8.h"
#include "fake_line.h"

namespace qelmor {
namespace {

using testing::FixedTime;

TEST(PlotData, OneSeriesPerValueKeptToItsBound) {
  // Each series keeps at most 100 points. A reply such as ">+n-n" carries two numbers and so feeds
  // two series.
  PlotData data(100);
  for (int n = 0; n < 1000; ++n) {
    const std::u16string reply = FromUtf8(">+" + std::to_string(n) + "-" + std::to_string(n));
    ASSERT_TRUE(data.Add(MakeRecordEntry(FixedTime(), u"#01", reply, ValueKind::kSignedNumbers)));
  }
  ASSERT_EQ(data.series_count(), 2u);
  for (size_t s = 0; s < 2; ++s) {
    ASSERT_EQ(data.series(s).size(), 100u);
    // After 1000 adds, each series holds the last 100 values: 900 to 999, and their negatives in
    // the second series.
    EXPECT_EQ(data.series(s).front().value, s == 0 ? 900 : -900);
    EXPECT_EQ(data.series(s).back().value, s == 0 ? 999 : -999);
  }
  // Add returns false when the reply has no number or the entry's value kind is none.
  EXPECT_FALSE(data.Add(MakeRecordEntry(FixedTime(), u"#01", u"!01", ValueKind::kSignedNumbers)));
  EXPECT_FALSE(data.Add(MakeRecordEntry(FixedTime(), u"x", u"000A ", ValueKind::kNone)));
  data.Clear();
  EXPECT_EQ(data.series_count(), 0u);
}

// Registers read as LONG then as HEX must not land on one line: 8.4e14 and
// 0..3 on one axis flatten both.
TEST(PlotData, AFormatChangeStartsSeriesOfItsOwn) {
  PlotData data;
  auto add = [&data](std::u16string_view reply, int format) {
    // Series are keyed by reply format and by position in the reply. They are numbered in order of
    // first appearance.
    return data.Add(MakeRecordEntry(FixedTime(), u"01 03", reply, ModbusValueKind(format), format));
  };
  EXPECT_TRUE(add(u"840000000000000 ", 5));
  EXPECT_TRUE(add(u"0000 0003 ", 1));
  EXPECT_TRUE(add(u"840000000000001 ", 5));
  EXPECT_TRUE(add(u"0001 0002 ", 1));
  // Format 5 gives one series. The two-value hex replies give two more, one for each position.
  ASSERT_EQ(data.series_count(), 3u);
  struct Expect {
    int format;
    size_t position;
    std::u16string name;
    std::vector<double> values;
  };
  const Expect expected[] = {
      {5, 0, u"64位长整数/64_LONG 1", {840000000000000, 840000000000001}},
      {1, 0, u"16进制/HEX 1", {0, 1}},
      {1, 1, u"16进制/HEX 2", {3, 2}},
  };
  for (size_t s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(data.line(s).format, expected[s].format);
    EXPECT_EQ(data.line(s).position, expected[s].position);
    std::vector<double> values;
    for (const PlotPoint& p : data.series(s)) values.push_back(p.value);
    EXPECT_EQ(values, expected[s].values);
  }
  // A character reply's numbers have no format.
  ASSERT_TRUE(data.Add(MakeRecordEntry(FixedTime(), u"#01", u">+1.5", ValueKind::kSignedNumbers)));
  // The new series is index 3 and is named without any format.
  EXPECT_EQ(data.SeriesName(3), u"值/Value 1");
}

TEST(PlotData, RepliesKeptAsReceivedAreToldApart) {
  PlotData data;
  EXPECT_FALSE(data.raw_replies());
  struct Case {
    int format;
    std::u16string reply;
    bool raw;
  };
  for (const Case& c : {Case{0, u"01 03 04 00 0a 00 0b 9b f6 ", true},
                        Case{2, u"10 11 ", false},
                        Case{-1, u"01 03 04 00 0a 00 0b 9b f6 ", true},
                        Case{2, u"", false}}) {  // silence in a number format
    data.Add(MakeRecordEntry(FixedTime(), u"01 03", c.reply, ModbusValueKind(c.format), c.format));
    EXPECT_EQ(data.raw_replies(), c.raw) << c.format;
  }
  // An entry in format 0 marks replies as raw even when its value kind is none.
  data.Add(MakeRecordEntry(FixedTime(), u"01 03", u"x", ValueKind::kNone, 0));
  data.Add(MakeNoteEntry(FixedTime(), u"port gone"));
  EXPECT_TRUE(data.raw_replies());  // a note is no reply
  data.Clear();
  // Clear resets the raw flag.
  EXPECT_FALSE(data.raw_replies());
}

TEST(SeriesColour, TwelveStandApartOnEitherGround) {
  auto distance = [](PlotColour a, PlotColour b) {
    const double dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
    return std::sqrt(dr * dr + dg * dg + db * db);
  };
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    // The grounds are a dark grey and white. Each of the first 12 colours must lie more than 100
    // from its ground and more than 60 from every other, measured in RGB space.
    const PlotColour ground = dark ? PlotColour{0x35, 0x35, 0x35} : PlotColour{0xff, 0xff, 0xff};
    for (size_t i = 0; i < 12; ++i) {
      EXPECT_GT(distance(SeriesColour(i, dark), ground), 100) << i;
      for (size_t j = 0; j < i; ++j) {
        EXPECT_GT(distance(SeriesColour(i, dark), SeriesColour(j, dark)), 60) << i << " " << j;
      }
    }
    // Beyond twelve no two are the same either.
    for (size_t i = 12; i < 40; ++i) {
      for (size_t j = 0; j < i; ++j) EXPECT_FALSE(SeriesColour(i, dark) == SeriesColour(j, dark));
    }
  }
}

TEST(Decimate, FewPointsStayAndManyKeepEveryPeak) {
  std::deque<PlotPoint> points;
  for (int i = 0; i < 10; ++i) points.push_back({double(i), double(i)});
  // A series with no more points than the target is returned whole.
  EXPECT_EQ(Decimate(points, 10).size(), 10u);

  points.clear();
  for (int i = 0; i < 10000; ++i) points.push_back({double(i), std::sin(i / 50.0)});
  // The spikes at 4321 and 8765 are the global extremes, so both must survive decimation.
  points[4321].value = 7;
  points[8765].value = -7;
  const auto drawn = Decimate(points, 200);
  // With a target of 200, at most 800 points are drawn. The first and last times are kept and the
  // times stay in order.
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
