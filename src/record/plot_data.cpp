// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/plot_data.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "codec/register_format.h"

namespace qelmor {

// A bound of 0 is raised to 1, so every series keeps at least its newest point.
PlotData::PlotData(size_t points_per_series) : max_points(std::max<size_t>(points_per_series, 1)) {}

// Only one point per series is added in each pass of the loop below, so the single pop at the
// front keeps a series at max_points by dropping its oldest point.
bool PlotData::Add(const RecordEntry& entry) {
  // A note returns before raw is touched, so the flag still describes the last exchange.
  if (entry.is_note) return false;
  // The flag follows the newest exchange only: a reply with no value kind and a format of 0 or
  // less sets it, and any later exchange with values clears it.
  raw = entry.values == ValueKind::kNone && entry.format <= 0;
  const auto values = ReplyValues(entry.values, entry.reply());
  bool added = false;
  for (size_t k = 0; k < values.size(); ++k) {
    const auto number = ValueNumber(entry.values, values[k]);
    // A value text that does not parse adds no point to its position's series; later positions
    // still go to their own series.
    if (!number) continue;
    // A new (format, position) key gets the next index in lines, so series keep the order in which
    // they first appeared. For example, a HEX reply after a LONG reply of the same registers makes
    // new series, because the format differs.
    const auto [at, made] = index_of.try_emplace({entry.format, k}, lines.size());
    if (made) lines.push_back({entry.format, k, {}});
    auto& points = lines[at->second].points;
    points.push_back({static_cast<double>(entry.unix_ms), *number});
    if (points.size() > max_points) points.pop_front();
    added = true;
  }
  return added;
}

void PlotData::Clear() {
  lines.clear();
  index_of.clear();
  raw = false;
}

std::u16string PlotData::SeriesName(size_t index) const {
  const PlotSeries& series = lines[index];
  // An empty format name falls back to the neutral label.
  const std::u16string_view format = RegisterFormatName(static_cast<RegisterFormat>(series.format));
  std::u16string name = format.empty() ? std::u16string(u"值/Value") : std::u16string(format);
  name += u' ';
  // Positions are shown counted from 1. The ASCII digits are widened one by one to UTF-16.
  for (char c : std::to_string(series.position + 1)) name += static_cast<char16_t>(c);
  return name;
}

std::vector<PlotPoint> Decimate(const std::deque<PlotPoint>& points, size_t buckets) {
  buckets = std::max<size_t>(buckets, 1);
  // At most four points per bucket would be drawn anyway, so a series this short is copied whole.
  if (points.size() <= 4 * buckets) return {points.begin(), points.end()};
  std::vector<PlotPoint> drawn;
  drawn.reserve(4 * buckets);
  for (size_t b = 0; b < buckets; ++b) {
    // Integer division splits the indexes without gaps or overlaps. With 10 points and 3 buckets,
    // the spans are [0,3), [3,6) and [6,10).
    const size_t first = points.size() * b / buckets;
    const size_t last = points.size() * (b + 1) / buckets;  // one past
    size_t low = first, high = first;
    for (size_t i = first; i < last; ++i) {
      // Strict comparisons keep the earliest index of a tied extreme.
      if (points[i].value < points[low].value) low = i;
      if (points[i].value > points[high].value) high = i;
    }
    // The picks are in index order (first ≤ min ≤ max ≤ last-1), so equal picks sit next to each
    // other and the skip below removes every duplicate. For example, if the first point is the
    // lowest and the last point is the highest, only those two are drawn.
    size_t picks[4] = {first, std::min(low, high), std::max(low, high), last - 1};
    for (size_t k = 0; k < 4; ++k) {
      if (k > 0 && picks[k] == picks[k - 1]) continue;
      drawn.push_back(points[picks[k]]);
    }
  }
  return drawn;
}

namespace {

constexpr std::array<PlotColour, 12> kOnLight = {{
    {0x1f, 0x77, 0xb4}, {0xd6, 0x27, 0x28}, {0x2c, 0xa0, 0x2c}, {0xff, 0x7f, 0x0e},
    {0x94, 0x67, 0xbd}, {0x8c, 0x56, 0x4b}, {0xe3, 0x77, 0xc2}, {0x17, 0xbe, 0xcf},
    {0xbc, 0xbd, 0x22}, {0x7f, 0x7f, 0x7f}, {0x1a, 0x23, 0x7e}, {0x00, 0x00, 0x00},
}};
constexpr std::array<PlotColour, 12> kOnDark = {{
    {0x4e, 0x9e, 0xf5}, {0xff, 0x6b, 0x6b}, {0x5f, 0xd3, 0x5f}, {0xff, 0xa6, 0x4d},
    {0xc5, 0xa3, 0xff}, {0xd4, 0xa2, 0x7f}, {0xff, 0x9e, 0xe0}, {0x4f, 0xe3, 0xf0},
    {0xe6, 0xe6, 0x4d}, {0xbd, 0xbd, 0xbd}, {0x00, 0xb3, 0x86}, {0xff, 0xff, 0xff},
}};

PlotColour FromHsv(double hue, double saturation, double value) {
  const double c = value * saturation;
  // h counts the hue in sixths of the wheel. Its integer part picks which two channels take the
  // chroma c and the intermediate x.
  const double h = hue / 60;
  const double x = c * (1 - std::fabs(std::fmod(h, 2) - 1));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h) % 6) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  // Worked example: hue 0, saturation 0.85, value 0.75 gives c=0.6375, x=0 and m=0.1125. Red is
  // then round(0.75*255)=191, and green and blue are round(0.1125*255)=29.
  const double m = value - c;
  auto byte = [m](double part) { return static_cast<unsigned char>(std::lround((part + m) * 255)); };
  return {byte(r), byte(g), byte(b)};
}

}  // namespace

PlotColour SeriesColour(size_t index, bool dark_ground) {
  const auto& table = dark_ground ? kOnDark : kOnLight;
  // Indexes past the fixed table get computed hues, counted from 0 at the table's end.
  if (index < table.size()) return table[index];
  // Golden-angle steps never land on the same hue twice.
  const double hue = std::fmod(static_cast<double>(index - table.size()) * 137.508 + 15, 360);
  // Index 12 is the first computed colour, with hue 15; index 13 gives 152.508. Dark grounds get
  // paler colours at full brightness, and light grounds get darker, more saturated ones.
  return dark_ground ? FromHsv(hue, 0.55, 1.0) : FromHsv(hue, 0.85, 0.75);
}

}  // namespace qelmor
