// SPDX-License-Identifier: GPL-3.0-or-later
// The chart pane's drawing surface on Qt Charts: a time axis below, a value
// axis on the left, one line per series, zoom by a dragged rectangle.

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QValueAxis>

#include "gui/data/chart_canvas.h"

namespace {

using qelmor::gui::ChartCanvas;
using qelmor::gui::ChartLine;
using qelmor::gui::ChartLooks;
using qelmor::gui::ChartSpan;

class QtChartCanvas final : public QChartView, public ChartCanvas {
 public:
  explicit QtChartCanvas(QWidget* parent)
      : QChartView(new QChart, parent), time_axis(new QDateTimeAxis), value_axis(new QValueAxis) {
    setObjectName(QStringLiteral("chart_view"));
    setAccessibleName(QStringLiteral("图表/Chart"));
    setToolTip(QStringLiteral("拖出一个矩形放大/Drag a rectangle to zoom in"));
    setRubberBand(QChartView::RectangleRubberBand);
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(240);
    chart()->legend()->setAlignment(Qt::AlignRight);
    chart()->setMargins(QMargins(4, 4, 4, 4));
    // Seconds on the axis; the date only when a run crosses midnight matters
    // less than room for five labels in a narrow pane.
    time_axis->setFormat(QStringLiteral("HH:mm:ss"));
    time_axis->setTickCount(5);
    time_axis->setTitleText(QStringLiteral("时间/Time"));
    time_axis->setLabelsVisible(true);
    value_axis->setTitleText(QStringLiteral("数值/Value"));
    chart()->addAxis(time_axis, Qt::AlignBottom);
    chart()->addAxis(value_axis, Qt::AlignLeft);
    ApplySpan();
    // Any span the canvas did not set is the user's: a zoom, a dragged
    // rectangle, a scroll.
    connect(time_axis, &QDateTimeAxis::rangeChanged, this, [this] { user_span |= !applying; });
    connect(value_axis, &QValueAxis::rangeChanged, this, [this] { user_span |= !applying; });
  }

  QWidget* widget() override { return this; }

  void Draw(const std::vector<ChartLine>& drawn, const ChartSpan& new_span) override {
    while (lines.size() > drawn.size()) {
      QLineSeries* line = lines.back();
      lines.pop_back();
      chart()->removeSeries(line);
      delete line;
    }
    while (lines.size() < drawn.size()) {
      auto* line = new QLineSeries;
      chart()->addSeries(line);
      line->attachAxis(time_axis);
      line->attachAxis(value_axis);
      lines.push_back(line);
    }
    for (size_t i = 0; i < drawn.size(); ++i) {
      QLineSeries* line = lines[i];
      if (line->name() != drawn[i].name) line->setName(drawn[i].name);
      if (line->color() != drawn[i].colour) line->setColor(drawn[i].colour);
      line->replace(drawn[i].points);
    }
    span = new_span;
    // A zoomed chart keeps the part the user looks at.
    if (!user_span) ApplySpan();
  }

  void ZoomIn() override { chart()->zoomIn(); }
  void ZoomOut() override { chart()->zoomOut(); }
  void ResetZoom() override {
    chart()->zoomReset();
    user_span = false;
    ApplySpan();
  }
  bool zoomed() const override { return user_span; }

  void SetLooks(const ChartLooks& looks) override {
    chart()->setBackgroundBrush(looks.ground);
    chart()->setPlotAreaBackgroundVisible(false);
    chart()->legend()->setLabelColor(looks.text);
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(time_axis),
                                static_cast<QAbstractAxis*>(value_axis)}) {
      axis->setLabelsColor(looks.text);
      axis->setTitleBrush(looks.text);
      axis->setLinePenColor(looks.grid);
      axis->setGridLineColor(looks.grid);
    }
    setBackgroundBrush(looks.ground);
  }

  QImage Image() override { return grab().toImage(); }

 private:
  void ApplySpan() {
    applying = true;
    time_axis->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(span.t_min)),
                        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(span.t_max)));
    value_axis->setRange(span.v_min, span.v_max);
    applying = false;
  }

  QDateTimeAxis* time_axis;
  QValueAxis* value_axis;
  std::vector<QLineSeries*> lines;
  ChartSpan span;
  bool applying = false;
  bool user_span = false;
};

}  // namespace

extern "C" Q_DECL_EXPORT ChartCanvas* qelmor_make_chart_canvas(QWidget* parent) {
  return new QtChartCanvas(parent);
}
