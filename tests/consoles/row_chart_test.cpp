// SPDX-License-Identifier: GPL-3.0-or-later
// The register table's chart: which rows can be picked and the points their
// series get from the poll cycles.

#include <gtest/gtest.h>

#include "consoles/row_chart.h"

namespace qelmor {
namespace {

using std::chrono::milliseconds;

// Sets only the address, the value type and the register count; every other row field keeps its
// default.
PollRow Row(int address, ValueType type, int registers = 1) {
  PollRow row;
  row.address = address;
  row.format.type = type;
  row.format.registers = registers;
  return row;
}

// Fixed readings for both clocks. A point's time is expected to be the wall time minus the reply's
// age, measured on the steady clock.
struct Clocks {
  std::chrono::system_clock::time_point wall{milliseconds(1'800'000'000'000)};
  std::chrono::steady_clock::time_point steady{milliseconds(5'000)};
};

// Sets good and cycles to the same count, so a larger `good` marks a new cycle for the chart.
// last_reply is the steady time minus `age`. For example, an age of 250 ms gives a point 250 ms
// before `wall`.
PollStatus Reply(const Clocks& clocks, int good, std::vector<uint16_t> values,
                 milliseconds age = milliseconds(0)) {
  PollStatus status;
  status.good = good;
  status.cycles = good;
  status.last_reply = clocks.steady - age;
  status.values = std::move(values);
  return status;
}

// Integer, float and bit rows can be picked. Hex, binary and ASCII rows are refused with text
// containing "cannot be charted". Pick, RowChartRefusal and Picked must agree for every type.
TEST(RowChartTest, OnlyRowsWhoseValuesAreNumbersCanBePicked) {
  const struct {
    ValueType type;
    int registers;
    bool pickable;
  } cases[] = {
      {ValueType::kInt16, 1, true},   {ValueType::kUInt16, 1, true},
      {ValueType::kInt32, 2, true},   {ValueType::kUInt64, 4, true},
      {ValueType::kFloat32, 2, true}, {ValueType::kFloat64, 4, true},
      {ValueType::kBit, 1, true},     {ValueType::kHex, 1, false},
      {ValueType::kBinary, 2, false}, {ValueType::kAscii, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(ValueTypeName(c.type)));
    Poll poll;
    // A quantity of 4 lets even the four-register types fit inside the poll.
    poll.quantity = 4;
    poll.rows.push_back(Row(0, c.type, c.registers));
    RowChart chart;
    const std::u16string refusal = chart.Pick({poll}, 0, 0);
    EXPECT_EQ(refusal.empty(), c.pickable);
    EXPECT_EQ(RowChartRefusal(poll.rows[0]).empty(), c.pickable);
    EXPECT_EQ(chart.Picked(0, 0), c.pickable);
    if (!c.pickable) {
      EXPECT_NE(refusal.find(u"cannot be charted"), std::u16string::npos);
    }
  }
}

TEST(RowChartTest, RowsThatAreNotInTheTableAreRefused) {
  Poll poll;
  poll.rows.push_back(Row(0, ValueType::kInt16));
  RowChart chart;
  // Pick takes a poll index and a row index. Row 1 of poll 0 and poll 1 both do not exist, so both
  // are refused and no series is made.
  EXPECT_FALSE(chart.Pick({poll}, 0, 1).empty());
  EXPECT_FALSE(chart.Pick({poll}, 1, 0).empty());
  EXPECT_TRUE(chart.empty());
}

TEST(RowChartTest, PickedRowsGetOnePointPerNewReplyAtTheReplysTime) {
  Poll poll;
  poll.name = u"Boiler";
  // Rows are addressed from poll.start, so address 12 reads values[2] and values[3] of a reply.
  poll.start = 10;
  poll.quantity = 4;
  poll.rows.push_back(Row(10, ValueType::kInt16));
  poll.rows.push_back(Row(11, ValueType::kUInt16));
  poll.rows.push_back(Row(12, ValueType::kInt32));
  poll.rows[0].name = u"Temperature";
  poll.rows[2].format.scale = 0.5;
  Poll other;
  other.rows.push_back(Row(0, ValueType::kUInt16));
  const std::vector<Poll> polls{poll, other};
  RowChart chart;
  ASSERT_TRUE(chart.Pick(polls, 0, 0).empty());
  ASSERT_TRUE(chart.Pick(polls, 0, 2).empty());
  // Picking the same row again does not create a second series.
  ASSERT_TRUE(chart.Pick(polls, 0, 2).empty());  // twice is still one series
  ASSERT_EQ(chart.series_count(), 2u);
  // A series is named "poll name - row name". A row without a name falls back to its address, as
  // in "Boiler - 12". An unnamed poll is shown by its index counted from one, so index 1 appears
  // as Poll 2.
  EXPECT_EQ(chart.series(0).name, u"Boiler - Temperature");
  EXPECT_EQ(chart.series(1).name, u"Boiler - 12");
  EXPECT_EQ(RowSeriesName(other, 1, other.rows[0]), u"轮询/Poll 2 - 0");

  Clocks clocks;
  // No good reply yet: nothing.
  EXPECT_FALSE(chart.Add(polls, 0, PollStatus{}, clocks.wall, clocks.steady));
  // First good reply. For row 0, 0xFFFF read as int16 is -1. The int32 row takes 0x0001 then
  // 0x0000, high word first, giving 0x00010000; with scale 0.5 this is 32768. Add returns true
  // because points were added.
  EXPECT_TRUE(chart.Add(polls, 0, Reply(clocks, 1, {0xFFFF, 7, 0x0001, 0x0000}, milliseconds(250)),
                        clocks.wall, clocks.steady));
  // The same reply seen again (a repaint with no new cycle) adds nothing.
  EXPECT_FALSE(chart.Add(polls, 0, Reply(clocks, 1, {0xFFFF, 7, 0x0001, 0x0000}), clocks.wall,
                         clocks.steady));
  // Another poll's reply does not touch these series.
  EXPECT_FALSE(chart.Add(polls, 1, Reply(clocks, 1, {9}), clocks.wall, clocks.steady));
  // good rises to 2, so this is a new cycle. Row 0 reads 5. Row 12 reads 0x00000004, which with
  // scale 0.5 gives 2.
  EXPECT_TRUE(chart.Add(polls, 0, Reply(clocks, 2, {5, 7, 0x0000, 0x0004}), clocks.wall,
                        clocks.steady));
  ASSERT_EQ(chart.series(0).points.size(), 2u);
  ASSERT_EQ(chart.series(1).points.size(), 2u);
  const double wall_ms = 1'800'000'000'000.0;
  EXPECT_EQ(chart.series(0).points[0].time_ms, wall_ms - 250);
  EXPECT_EQ(chart.series(0).points[0].value, -1);
  EXPECT_EQ(chart.series(0).points[1].value, 5);
  EXPECT_EQ(chart.series(1).points[0].value, 0x00010000 * 0.5);
  EXPECT_EQ(chart.series(1).points[1].value, 2);

  // Unpicking row 0 removes only its series. The series for row 2 moves to index 0 and keeps its
  // points.
  chart.Unpick(0, 0);
  ASSERT_EQ(chart.series_count(), 1u);
  EXPECT_EQ(chart.series(0).row, 2u);
  // The int32 row reads 0x00000006, and 6 times 0.5 gives 3.
  EXPECT_TRUE(chart.Add(polls, 0, Reply(clocks, 3, {5, 7, 0, 6}), clocks.wall, clocks.steady));
  EXPECT_EQ(chart.series(0).points.back().value, 3);
  // Clear removes the picks as well as the points.
  chart.Clear();
  EXPECT_TRUE(chart.empty());
}

// A value that cannot be drawn is skipped for that row alone. Add still returns true if any other
// row got a point.
TEST(RowChartTest, ValuesThatCannotBeDrawnAddNoPoint) {
  Poll poll;
  poll.quantity = 4;
  poll.rows.push_back(Row(0, ValueType::kFloat32));
  // An int32 row at address 3 needs registers 3 and 4, one more than the three-register reply
  // holds.
  poll.rows.push_back(Row(3, ValueType::kInt32));  // reaches past a short reply
  poll.rows.push_back(Row(2, ValueType::kBit));
  RowChart chart;
  for (size_t row = 0; row < 3; ++row) ASSERT_TRUE(chart.Pick({poll}, 0, row).empty());
  Clocks clocks;
  // 0x7FC00000 is a NaN; the reply holds 3 registers only.
  EXPECT_TRUE(chart.Add({poll}, 0, Reply(clocks, 1, {0x7FC0, 0x0000, 1}), clocks.wall,
                        clocks.steady));
  EXPECT_TRUE(chart.series(0).points.empty());
  EXPECT_TRUE(chart.series(1).points.empty());
  ASSERT_EQ(chart.series(2).points.size(), 1u);
  EXPECT_EQ(chart.series(2).points[0].value, 1);
  // The float reads +Inf, and a two-register reply does not reach the bit at address 2. No row
  // gets a point, so Add returns false.
  EXPECT_FALSE(chart.Add({poll}, 0, Reply(clocks, 2, {0x7F80, 0x0000}), clocks.wall,
                         clocks.steady));  // +Inf, and the bit not reached
}

TEST(RowChartTest, EachSeriesKeepsOnlyTheNewestPoints) {
  Poll poll;
  poll.rows.push_back(Row(0, ValueType::kUInt16));
  // A bound of 3 keeps at most three points per series. The five replies 10 to 50 leave 30, 40 and
  // 50.
  RowChart chart(3);
  ASSERT_TRUE(chart.Pick({poll}, 0, 0).empty());
  Clocks clocks;
  for (int good = 1; good <= 5; ++good) {
    chart.Add({poll}, 0, Reply(clocks, good, {static_cast<uint16_t>(good * 10)}), clocks.wall,
              clocks.steady);
  }
  ASSERT_EQ(chart.series(0).points.size(), 3u);
  EXPECT_EQ(chart.series(0).points.front().value, 30);
  EXPECT_EQ(chart.series(0).points.back().value, 50);
  // A chart built with no bound uses PlotData::kDefaultBound.
  EXPECT_EQ(RowChart().bound(), PlotData::kDefaultBound);
}

// The worker's chart sees every reply; the window's takes its points at its
// own pace, for the rows it still has picked.
TEST(RowChartTest, PointsTakenFromAnotherChartGoToTheSameRows) {
  Poll poll;
  poll.quantity = 3;
  for (int address = 0; address < 3; ++address)
    poll.rows.push_back(Row(address, ValueType::kUInt16));
  const std::vector<Poll> polls{poll};
  RowChart worker;
  // Repick replaces the picks with exactly the listed (poll, row) pairs.
  worker.Repick(polls, {{0, 0}, {0, 2}});
  Clocks clocks;
  for (int good = 1; good <= 3; ++good) {
    const auto v = static_cast<uint16_t>(good);
    worker.Add(polls, 0, Reply(clocks, good, {v, 0, static_cast<uint16_t>(v * 100)}), clocks.wall,
               clocks.steady);
  }
  // TakePoints hands over the series that have points and empties them. The picks remain, so a
  // second call with no new reply returns nothing.
  std::vector<RowSeries> taken = worker.TakePoints();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[1].row, 2u);
  ASSERT_EQ(taken[1].points.size(), 3u);
  EXPECT_EQ(taken[1].points[2].value, 300);
  // Taken once: the rows stay picked, their points are gone.
  EXPECT_TRUE(worker.TakePoints().empty());
  EXPECT_EQ(worker.series_count(), 2u);

  // The window has row 2 and row 1 picked, not row 0 (unpicked meanwhile).
  RowChart window(4);
  ASSERT_TRUE(window.Pick(polls, 0, 2).empty());
  ASSERT_TRUE(window.Pick(polls, 0, 1).empty());
  // Adds two points of value 9 to row 2 before the worker's points arrive, so the order of the
  // result can be checked.
  window.Append({{0, 2, {}, {{1, 9}, {2, 9}}}});
  // The taken series for row 0 is dropped because the window has not picked it. Row 2 gains 100,
  // 200 and 300, making five points. The bound of 4 drops the oldest 9. Append returns true only
  // when something was appended; an empty list returns false.
  EXPECT_TRUE(window.Append(taken));
  EXPECT_FALSE(window.Append({}));
  EXPECT_EQ(window.series_count(), 2u);
  ASSERT_EQ(window.series(0).points.size(), 4u);  // the newest four of five, in order
  EXPECT_EQ(window.series(0).points[0].value, 9);
  EXPECT_EQ(window.series(0).points[1].value, 100);
  EXPECT_EQ(window.series(0).points[3].value, 300);
  EXPECT_TRUE(window.series(1).points.empty());
  // The series name comes from the window's own pick, not from the appended series, whose name is
  // empty.
  EXPECT_EQ(window.series(0).name, RowSeriesName(poll, 0, poll.rows[2]));
}

TEST(RowChartTest, RepickKeepsThePointsOfRowsStillPicked) {
  Poll poll;
  poll.quantity = 2;
  poll.rows.push_back(Row(0, ValueType::kUInt16));
  poll.rows.push_back(Row(1, ValueType::kHex));
  const std::vector<Poll> polls{poll};
  RowChart chart;
  chart.Repick(polls, {{0, 0}});
  Clocks clocks;
  ASSERT_TRUE(chart.Add(polls, 0, Reply(clocks, 1, {7, 0}), clocks.wall, clocks.steady));
  // A hex row and rows not in the table are left out; row 0 keeps its point.
  chart.Repick(polls, {{0, 0}, {0, 1}, {3, 0}});
  ASSERT_EQ(chart.series_count(), 1u);
  EXPECT_EQ(chart.series(0).points.size(), 1u);
  chart.Repick(polls, {});
  EXPECT_TRUE(chart.empty());
  // The replies already counted are not points again when the row comes back.
  chart.Repick(polls, {{0, 0}});
  // The chart still remembers that good count 1 of poll 0 was counted, even through an empty
  // Repick. Only good 2 adds a point.
  EXPECT_FALSE(chart.Add(polls, 0, Reply(clocks, 1, {7, 0}), clocks.wall, clocks.steady));
  EXPECT_TRUE(chart.Add(polls, 0, Reply(clocks, 2, {8, 0}), clocks.wall, clocks.steady));
  // Picks lists the (poll, row) pairs that are picked now.
  ASSERT_EQ(chart.Picks().size(), 1u);
  EXPECT_EQ(chart.Picks()[0].row, 0u);
}

TEST(RowChartTest, PilingUpPointsKeepsEachRowsNewest) {
  const auto Series = [](size_t row, std::vector<double> values) {
    // Poll 0, the given row, an empty name, and points whose time and value are both v.
    RowSeries series{0, row, {}, {}};
    for (double v : values) series.points.push_back({v, v});
    return series;
  };
  const auto Values = [](const RowSeries& series) {
    std::vector<double> values;
    for (const PlotPoint& p : series.points) values.push_back(p.value);
    return values;
  };
  const struct {
    const char* what;
    std::vector<double> before, after, kept;
  } cases[] = {
      {"room for both", {1}, {2}, {1, 2}},
      {"the oldest go", {1, 2}, {3, 4}, {2, 3, 4}},
      {"more than the bound alone", {1}, {2, 3, 4, 5}, {3, 4, 5}},
      {"nothing before", {}, {4, 5}, {4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<RowSeries> piled{Series(0, c.before)};
    // For each row, AppendRowPoints appends the new points after the old ones and then trims the
    // oldest to the bound of 3. For example, 1 followed by 2, 3, 4, 5 keeps 3, 4 and 5. Row 1 had
    // no series before and gets a new one.
    AppendRowPoints(piled, {Series(0, c.after), Series(1, {7})}, 3);
    ASSERT_EQ(piled.size(), 2u);  // a row not there before gets a series
    EXPECT_EQ(Values(piled[0]), c.kept);
    EXPECT_EQ(Values(piled[1]), std::vector<double>{7});
  }
}

}  // namespace
}  // namespace qelmor
