// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/plot_data.h"

#include <algorithm>

namespace qelmor {

// The bound is at least 1, so a bound of 0 still keeps each series' newest point.
PlotData::PlotData(size_t points_per_series) : max_points(std::max<size_t>(points_per_series, 1)) {}

// Value k goes to series k; a non-number skips only its own series, and the series list grows to
// the highest numeric position seen, so a short entry leaves the later series untouched.
bool PlotData::Add(const RecordEntry& entry) {
  const auto values = ReplyValues(entry.values, entry.reply());
  bool added = false;
  for (size_t k = 0; k < values.size(); ++k) {
    const auto number = ValueNumber(entry.values, values[k]);
    if (!number) continue;
    if (lines.size() <= k) lines.resize(k + 1);
    auto& line = lines[k];
    line.push_back({static_cast<double>(entry.unix_ms), *number});
    if (line.size() > max_points) line.pop_front();
    added = true;
  }
  return added;
}

std::vector<PlotPoint> Decimate(const std::deque<PlotPoint>& points, size_t buckets) {
  buckets = std::max<size_t>(buckets, 1);
  // Past 4 * buckets points, every bucket spans at least 4 indexes, so `last - 1` never falls
  // below `first`.
  if (points.size() <= 4 * buckets) return {points.begin(), points.end()};
  std::vector<PlotPoint> drawn;
  drawn.reserve(4 * buckets);
  for (size_t b = 0; b < buckets; ++b) {
    // With 1000 points and 10 buckets, bucket 3 spans indexes 300 to 399.
    const size_t first = points.size() * b / buckets;
    const size_t last = points.size() * (b + 1) / buckets;  // one past
    size_t low = first, high = first;
    for (size_t i = first; i < last; ++i) {
      if (points[i].value < points[low].value) low = i;
      if (points[i].value > points[high].value) high = i;
    }
    // The picks are in ascending order, so skipping a pick equal to the one before drops every
    // duplicate.
    size_t picks[4] = {first, std::min(low, high), std::max(low, high), last - 1};
    for (size_t k = 0; k < 4; ++k) {
      if (k > 0 && picks[k] == picks[k - 1]) continue;
      drawn.push_back(points[picks[k]]);
    }
  }
  return drawn;
}

}  // namespace qelmor
