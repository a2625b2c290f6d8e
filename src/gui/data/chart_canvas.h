// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the chart pane asks of the drawing surface that lives in the chart
// library (Qt Charts, loaded only when a chart is first shown). Plain virtual
// calls and plain data: the library holds no qelmor code and no meta-object
// of the window's, so the program and the library may each be built alone.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

#include <vector>

class QWidget;

namespace qelmor::gui {

struct ChartLine {
  QString name;
  QColor colour;
  QList<QPointF> points;  // x: milliseconds since 1970, y: the value
};

// The spans the axes show: time in milliseconds since 1970, and values.
struct ChartSpan {
  double t_min = 0, t_max = 1000, v_min = 0, v_max = 1;
};

// The colours the chart takes from the window's look.
struct ChartLooks {
  QColor ground, text, grid;
};

class ChartCanvas {
 public:
  virtual ~ChartCanvas() = default;
  // The canvas itself, a child of the parent it was made with.
  virtual QWidget* widget() = 0;
  // Replaces every line; the axes take `span` unless the user zoomed in.
  virtual void Draw(const std::vector<ChartLine>& lines, const ChartSpan& span) = 0;
  virtual void ZoomIn() = 0;
  virtual void ZoomOut() = 0;
  // Back to the span of the last Draw.
  virtual void ResetZoom() = 0;
  virtual bool zoomed() const = 0;
  virtual void SetLooks(const ChartLooks& looks) = 0;
  // The chart as shown, axes and their labels included.
  virtual QImage Image() = 0;
};

// The library's one exported function, looked up by this name.
using MakeChartCanvas = ChartCanvas* (*)(QWidget* parent);
inline constexpr char kMakeChartCanvasName[] = "qelmor_make_chart_canvas";

}  // namespace qelmor::gui
