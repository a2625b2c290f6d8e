// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/data/chart_lines.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace qelmor::gui {

ChartLine ChartLineOf(const QString& name, const std::deque<PlotPoint>& points, size_t index,
                      bool dark_ground, int width) {
  ChartLine line;
  line.name = name;
  const PlotColour colour = SeriesColour(index, dark_ground);
  line.colour = QColor(colour.red, colour.green, colour.blue);
  // A bucket of the first, lowest, highest and last point every 12 pixels
  // keeps the shape and every peak of a long series.
  const auto drawn = Decimate(points, static_cast<size_t>(std::max(width / 12, 16)));
  line.points.reserve(static_cast<qsizetype>(drawn.size()));
  for (const PlotPoint& p : drawn) line.points.append(QPointF(p.time_ms, p.value));
  return line;
}

ChartSpan SpanOf(const std::vector<ChartLine>& lines) {
  double t_min = INFINITY, t_max = -INFINITY, v_min = INFINITY, v_max = -INFINITY;
  for (const ChartLine& line : lines) {
    for (const QPointF& p : line.points) {
      t_min = std::min(t_min, p.x());
      t_max = std::max(t_max, p.x());
      v_min = std::min(v_min, p.y());
      v_max = std::max(v_max, p.y());
    }
  }
  if (t_min > t_max) {
    // Nothing yet: the minute from now, values 0 to 1.
    const auto now = static_cast<double>(QDateTime::currentMSecsSinceEpoch());
    return {now, now + 60'000, 0, 1};
  }
  t_max = std::max(t_max, t_min + 1000);
  const double margin = v_max > v_min ? (v_max - v_min) * 0.05 : std::max(std::fabs(v_max) * 0.05, 1.0);
  return {t_min, t_max, v_min - margin, v_max + margin};
}

}  // namespace qelmor::gui
