// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values a chart shows: one series per value position of the replies and
// per format they were decoded in (a LONG and a HEX reading of the same
// registers are different lines), against the time of the exchange, each
// kept to a bounded number of the newest points; the few points that draw a
// long series faithfully; and the series' colours.

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "record/exchange_record.h"

namespace qelmor {

struct PlotPoint {
  double time_ms = 0;  // milliseconds since 1970
  double value = 0;
};

// The values at one position of the replies, in one format.
struct PlotSeries {
  int format = -1;      // the Modbus format, -1 none
  size_t position = 0;  // the value's place in the reply, from 0
  std::deque<PlotPoint> points;
};

class PlotData {
 public:
  static constexpr size_t kDefaultBound = 10000;
  explicit PlotData(size_t points_per_series = kDefaultBound);

  // Adds the entry's values (value k to the series of position k in the
  // entry's format; a series is made at its first value); a value that is not
  // a number is left out. True when a point was added.
  bool Add(const RecordEntry& entry);
  void Clear();

  size_t series_count() const { return lines.size(); }
  const std::deque<PlotPoint>& series(size_t index) const { return lines[index].points; }
  const PlotSeries& line(size_t index) const { return lines[index]; }
  size_t bound() const { return max_points; }
  // The legend's name: "值/Value 2", or "长整数/LONG 2" for a Modbus format.
  std::u16string SeriesName(size_t index) const;
  // True while the newest exchange's reply is kept as received (the Data
  // format, or none chosen): such replies give nothing to plot.
  bool raw_replies() const { return raw; }

 private:
  size_t max_points;
  std::vector<PlotSeries> lines;
  std::map<std::pair<int, size_t>, size_t> index_of;  // (format, position) -> line
  bool raw = false;
};

// At most 4 points per bucket (first, lowest, highest, last, in time order)
// over `buckets` equal spans of the points' indexes: the drawn line keeps
// every peak however many points it stands for. Fewer points than that are
// returned as they are.
std::vector<PlotPoint> Decimate(const std::deque<PlotPoint>& points, size_t buckets);

struct PlotColour {
  unsigned char red = 0, green = 0, blue = 0;
  bool operator==(const PlotColour&) const = default;
};
// The colour of series `index`: the first twelve picked to stay apart from
// each other and from the ground (a lighter set on a dark one), the rest hues
// spread round the colour wheel.
PlotColour SeriesColour(size_t index, bool dark_ground);

}  // namespace qelmor
