// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/row_chart.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "codec/register_value.h"
#include "codec/utf8.h"

namespace qelmor {

std::u16string RowChartRefusal(const PollRow& row) {
  // Every type other than hex, binary and text returns empty, so it can be charted.
  switch (row.format.type) {
    case ValueType::kHex:
      return u"十六进制的值不是数，不能绘图/A hex value is not a number and cannot be charted";
    case ValueType::kBinary:
      return u"二进制的值不是数，不能绘图/A binary value is not a number and cannot be charted";
    case ValueType::kAscii:
      return u"文本不是数，不能绘图/Text is not a number and cannot be charted";
    default:
      return {};
  }
}

std::u16string RowSeriesName(const Poll& poll, size_t poll_index, const PollRow& row) {
  // The index is zero-based and shown from 1, so poll 0 with no name becomes "轮询/Poll 1".
  std::u16string name = poll.name.empty() ? u"轮询/Poll " + FromUtf8(std::to_string(poll_index + 1)) : poll.name;
  name += u" - ";
  name += row.name.empty() ? ShownAddressText(poll.function, row.address, false) : row.name;
  return name;
}

namespace {

// Moves `from`'s points after `to`'s, keeping the newest `bound`.
bool AppendBounded(std::deque<PlotPoint>& to, std::deque<PlotPoint>& from, size_t bound) {
  // Nothing to move gives false, which lets Append report whether any series grew.
  if (from.empty()) return false;
  // When `from` alone fills the bound, all of `to` is dropped and only `from`'s newest points are
  // kept: with bound 5 and 7 points in `from`, its last 5 remain.
  if (from.size() >= bound) {
    to.clear();
    from.erase(from.begin(), from.end() - static_cast<std::ptrdiff_t>(bound));
  } else if (to.size() + from.size() > bound) {
    to.erase(to.begin(), to.begin() + static_cast<std::ptrdiff_t>(to.size() + from.size() - bound));
  }
  // `from`'s points are moved out, so the caller must not reuse them.
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  return true;
}

// This is a linear search for the first match. Pick adds a (poll, row) pair only when it is not
// already picked, so each pair has one series.
RowSeries* SeriesOf(std::vector<RowSeries>& lines, size_t poll, size_t row) {
  const auto found = std::find_if(lines.begin(), lines.end(), [&](const RowSeries& s) {
    return s.poll == poll && s.row == row;
  });
  return found == lines.end() ? nullptr : &*found;
}

}  // namespace

void AppendRowPoints(std::vector<RowSeries>& to, std::vector<RowSeries> from, size_t bound) {
  // `from` is taken by value so that names and points can be moved. A series new to `to` takes
  // `from`'s name, while an existing one keeps its own.
  for (RowSeries& series : from) {
    RowSeries* into = SeriesOf(to, series.poll, series.row);
    if (into == nullptr) {
      into = &to.emplace_back();
      into->poll = series.poll;
      into->row = series.row;
      into->name = std::move(series.name);
    }
    AppendBounded(into->points, series.points, bound);
  }
}

RowChart::RowChart(size_t points_per_series)
    : max_points(std::max<size_t>(points_per_series, 1)) {}

std::u16string RowChart::Pick(const std::vector<Poll>& polls, size_t poll, size_t row) {
  if (poll >= polls.size() || row >= polls[poll].rows.size())
    return u"没有这一行/There is no such row";
  const PollRow& picked = polls[poll].rows[row];
  if (std::u16string refusal = RowChartRefusal(picked); !refusal.empty()) return refusal;
  // A new series starts with no points. An already picked row keeps its place and its points.
  if (!Picked(poll, row)) lines.push_back({poll, row, RowSeriesName(polls[poll], poll, picked), {}});
  return {};
}

void RowChart::Unpick(size_t poll, size_t row) {
  std::erase_if(lines, [&](const RowSeries& s) { return s.poll == poll && s.row == row; });
}

bool RowChart::Picked(size_t poll, size_t row) const {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const RowSeries& s) { return s.poll == poll && s.row == row; });
}

std::vector<PickedRow> RowChart::Picks() const {
  std::vector<PickedRow> picks;
  picks.reserve(lines.size());
  for (const RowSeries& series : lines) picks.push_back({series.poll, series.row});
  return picks;
}

void RowChart::Repick(const std::vector<Poll>& polls, const std::vector<PickedRow>& rows) {
  // Series not listed in `rows` are dropped first, and the survivors keep their order. Pick then
  // adds the missing rows in `rows` order. Refusals are discarded, so rows that cannot be charted
  // are skipped silently.
  std::erase_if(lines, [&](const RowSeries& s) {
    return std::none_of(rows.begin(), rows.end(),
                        [&](const PickedRow& r) { return r.poll == s.poll && r.row == s.row; });
  });
  for (const PickedRow& r : rows) Pick(polls, r.poll, r.row);
}

std::vector<RowSeries> RowChart::TakePoints() {
  std::vector<RowSeries> taken;
  for (RowSeries& series : lines) {
    if (series.points.empty()) continue;
    // std::exchange empties the series, so the next take returns only newer points. The taken copy
    // carries no name.
    taken.push_back({series.poll, series.row, {}, std::exchange(series.points, {})});
  }
  return taken;
}

bool RowChart::Append(std::vector<RowSeries> taken) {
  bool added = false;
  for (RowSeries& series : taken) {
    if (RowSeries* line = SeriesOf(lines, series.poll, series.row))
      added = AppendBounded(line->points, series.points, max_points) || added;
  }
  return added;
}

void RowChart::Clear() {
  lines.clear();
  // Forgetting the counts lets the next Add for any poll add a point even when its good count has
  // not changed.
  seen_good.clear();
}

bool RowChart::Add(const std::vector<Poll>& polls, size_t poll, const PollStatus& status,
                   std::chrono::system_clock::time_point wall_now,
                   std::chrono::steady_clock::time_point steady_now) {
  // A point needs at least one good reply and the steady time it came.
  if (poll >= polls.size() || status.good <= 0 || !status.last_reply) return false;
  int& seen = seen_good[poll];
  // If seen is 12 and status.good is still 12, no new good reply came, so nothing is added. Any
  // other count, including a lower one, adds points. The count is recorded even when no picked row
  // takes a point.
  if (status.good == seen) return false;
  seen = status.good;
  // The reply's wall time is `wall_now` minus how long ago it came on the steady clock: a reply
  // 250 ms before `steady_now` is placed 250 ms before `wall_now`.
  const auto at = wall_now - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                 steady_now - *status.last_reply);
  const auto time_ms = static_cast<double>(
      std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count());
  bool added = false;
  for (RowSeries& series : lines) {
    // A row index past the poll's current rows is skipped, for a table that shrank after the pick.
    if (series.poll != poll || series.row >= polls[poll].rows.size()) continue;
    const PollRow& row = polls[poll].rows[series.row];
    const auto number = ValueNumberOf(RowWords(polls[poll], row, status.values), row.format);
    // A NaN or an infinity would wreck the axes.
    if (!number || !std::isfinite(*number)) continue;
    series.points.push_back({time_ms, *number});
    // Points are added one at a time, so a single pop keeps the series within the bound.
    if (series.points.size() > max_points) series.points.pop_front();
    added = true;
  }
  return added;
}

}  // namespace qelmor
