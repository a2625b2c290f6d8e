// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The register table's chart: the rows the user picked, each a series of its
// value against the time its poll's reply came, kept to the consoles' chart
// bound. Only rows whose values are numbers (or bits) can be picked.

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "record/plot_data.h"
#include "consoles/poll.h"
#include "consoles/poll_scheduler.h"

namespace qelmor {

// Why the row cannot be charted; empty when it can.
std::u16string RowChartRefusal(const PollRow& row);

// The legend's name: the poll's name and the row's, "轮询/Poll 1" and the
// row's address for names left empty.
std::u16string RowSeriesName(const Poll& poll, size_t poll_index, const PollRow& row);

struct PickedRow {
  size_t poll = 0;
  size_t row = 0;
};

struct RowSeries {
  size_t poll = 0;
  size_t row = 0;
  std::u16string name;
  std::deque<PlotPoint> points;
};

// Adds `from`'s points after those of the same row in `to` (a row `to` lacks
// gets a series), keeping at most `bound` a series.
void AppendRowPoints(std::vector<RowSeries>& to, std::vector<RowSeries> from, size_t bound);

class RowChart {
 public:
  explicit RowChart(size_t points_per_series = PlotData::kDefaultBound);

  // Picks the row; gives why not when it cannot be charted or is not in
  // `polls`. A row already picked keeps its points.
  std::u16string Pick(const std::vector<Poll>& polls, size_t poll, size_t row);
  void Unpick(size_t poll, size_t row);
  bool Picked(size_t poll, size_t row) const;
  // The table was edited: the rows picked are no longer where they were.
  void Clear();
  bool empty() const { return lines.empty(); }
  // The rows picked, in the order picked.
  std::vector<PickedRow> Picks() const;
  // Picks exactly `rows` (those that cannot be picked are left out); a row
  // picked before keeps its points.
  void Repick(const std::vector<Poll>& polls, const std::vector<PickedRow>& rows);

  // A point for each picked row of `poll` from its newest good reply, when
  // one came since the last call; the point's time is the reply's, `wall_now`
  // at `steady_now`. True when a point was added.
  bool Add(const std::vector<Poll>& polls, size_t poll, const PollStatus& status,
           std::chrono::system_clock::time_point wall_now,
           std::chrono::steady_clock::time_point steady_now);

  // The points added since the last take, a series for each picked row that
  // got one; the rows stay picked.
  std::vector<RowSeries> TakePoints();
  // Points taken from another chart (the worker's, which sees every reply)
  // go after those of the same rows; a row no longer picked drops its
  // points. True when a point was added.
  bool Append(std::vector<RowSeries> taken);

  size_t series_count() const { return lines.size(); }
  const RowSeries& series(size_t index) const { return lines[index]; }
  size_t bound() const { return max_points; }

 private:
  size_t max_points;
  std::vector<RowSeries> lines;    // in the order picked
  std::map<size_t, int> seen_good;  // poll -> its good replies when last added
};

}  // namespace qelmor
