// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines a chart canvas draws, made from collected points: the few
// points that keep a long series' shape, its colour, and the axes' spans.

#include <deque>
#include <vector>

#include "record/plot_data.h"
#include "gui/data/chart_canvas.h"

namespace qelmor::gui {

// Series `index` of a chart `width` pixels wide.
ChartLine ChartLineOf(const QString& name, const std::deque<PlotPoint>& points, size_t index,
                      bool dark_ground, int width);

// The axes' spans for the points drawn: at least a second of time, and a
// little room above and below the values.
ChartSpan SpanOf(const std::vector<ChartLine>& lines);

}  // namespace qelmor::gui
