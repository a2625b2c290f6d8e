// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The register table's chart: the picked rows' values against time. Made
// the first time it is shown, when it loads the chart library; while shown
// it redraws a few times a second at most, and only when a point came. Its
// buttons and colours are the consoles' chart's (ChartBar).

#include <QTimer>
#include <QWidget>

class QLabel;

namespace qelmor {
class RowChart;
}

namespace qelmor::gui {

class ChartBar;
class ChartCanvas;

class RowChartPane : public QWidget {
 public:
  RowChartPane(const RowChart& chart, QWidget* parent);

  // A point came or the picks changed: drawn at the next redraw.
  void Changed() { dirty = true; }
  void Redraw();
  // Null before the first showing, or when the chart library is missing.
  ChartCanvas* canvas() const { return canvas_; }
  ChartBar* bar() const { return bar_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  const RowChart& chart;
  bool dirty = false;
  ChartCanvas* canvas_ = nullptr;  // a child widget
  ChartBar* bar_;
  QLabel* note;                    // nothing picked, or no chart library
  QTimer redraw_timer;
};

}  // namespace qelmor::gui
