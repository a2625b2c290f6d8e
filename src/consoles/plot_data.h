// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values a chart shows: one series per value position of the replies,
// against the time of the exchange, each kept to a bounded number of the
// newest points; and the few points that draw a long series faithfully.

#include <cstddef>
#include <deque>
#include <vector>

#include "consoles/exchange_record.h"

namespace qelmor {

struct PlotPoint {
  double time_ms = 0;  // milliseconds since 1970
  double value = 0;
};

class PlotData {
 public:
  static constexpr size_t kDefaultBound = 10000;
  explicit PlotData(size_t points_per_series = kDefaultBound);

  // Adds the entry's values (value k to series k); a value that is not a
  // number is left out. True when a point was added.
  bool Add(const RecordEntry& entry);
  void Clear() { lines.clear(); }

  size_t series_count() const { return lines.size(); }
  const std::deque<PlotPoint>& series(size_t index) const { return lines[index]; }
  size_t bound() const { return max_points; }

 private:
  size_t max_points;
  std::vector<std::deque<PlotPoint>> lines;
};

// At most 4 points per bucket (first, lowest, highest, last, in time order)
// over `buckets` equal spans of the points' indexes: the drawn line keeps
// every peak however many points it stands for. Fewer points than that are
// returned as they are.
std::vector<PlotPoint> Decimate(const std::deque<PlotPoint>& points, size_t buckets);

}  // namespace qelmor
