// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/registers/row_chart_pane.h"

#include <QLabel>
#include <QVBoxLayout>

#include "consoles/row_chart.h"
#include "gui/data/chart_bar.h"
#include "gui/data/chart_library.h"
#include "gui/data/chart_lines.h"

namespace qelmor::gui {

namespace {

// Four redraws a second at most (1000 / 250), however fast points arrive; a burst of fifty points
// inside one period costs a single redraw.
constexpr int kRedrawMs = 250;

const QString& NothingPicked() {
  static const QString text =
      QStringLiteral("没有选中的行：勾选“绘图/Chart”列或按 Ctrl+Shift+K 加入图表/No rows picked: "
                     "tick the Chart column or press Ctrl+Shift+K to add a row");
  return text;
}

}  // namespace

// The pane keeps only a reference to the RowChart, so the chart must outlive it. The bar's
// callback redraws at once, so its buttons take effect without waiting for the next tick.
RowChartPane::RowChartPane(const RowChart& row_chart, QWidget* parent)
    : QWidget(parent),
      chart(row_chart),
      bar_(new ChartBar([this] { Redraw(); }, this)),
      note(new QLabel(this)) {
  setObjectName(QStringLiteral("rowChart"));
  setAccessibleName(QStringLiteral("图表/Chart"));
  setToolTip(QStringLiteral("选中的行的值随时间变化/The picked rows' values over time"));
  note->setObjectName(QStringLiteral("rowChartNote"));
  note->setAccessibleName(QStringLiteral("图表提示/Chart note"));
  note->setToolTip(QStringLiteral("图表为何是空的/Why the chart is empty"));
  note->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar_);
  layout->addWidget(note);
  redraw_timer.setInterval(kRedrawMs);
  // Paused, the points still come (RowChart keeps them) and show on resume.
  connect(&redraw_timer, &QTimer::timeout, this, [this] {
    // A tick draws only after Changed set `dirty`. While paused, `dirty` stays set, so the first
    // tick after the bar resumes draws everything that came meanwhile.
    if (dirty && !bar_->paused()) Redraw();
  });
}

void RowChartPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The canvas is made once, at the first showing that finds the library. When the library is
  // missing, canvas_ stays null, the timer is not started, and the next showing asks the library
  // again.
  if (canvas_ == nullptr) {
    const ChartLibrary& library = LoadChartLibrary();
    if (library.make == nullptr) {
      note->setText(library.problem);
      note->show();
      bar_->SetCanvas(nullptr);
      return;
    }
    canvas_ = library.make(this);
    // Stretch 1 gives the canvas all the height the bar and the note leave over.
    static_cast<QVBoxLayout*>(layout())->addWidget(canvas_->widget(), 1);
    bar_->SetCanvas(canvas_);
  }
  Redraw();
  redraw_timer.start();
}

void RowChartPane::hideEvent(QHideEvent* event) {
  // Hidden, nothing is drawn; Changed still marks the pane, and the next showEvent redraws at
  // once.
  redraw_timer.stop();
  QWidget::hideEvent(event);
}

void RowChartPane::Redraw() {
  // Cleared first, so a point that comes while this call draws marks the pane again for the next
  // tick.
  dirty = false;
  if (canvas_ == nullptr) return;  // the note tells why
  note->setText(NothingPicked());
  // The note reads "nothing picked" only while the chart has no series; otherwise it is hidden and
  // the canvas takes its room.
  note->setVisible(chart.empty());
  const bool dark_ground = bar_->dark_ground();
  std::vector<ChartLine> lines;
  lines.reserve(chart.series_count());
  for (size_t s = 0; s < chart.series_count(); ++s) {
    const RowSeries& series = chart.series(s);
    lines.push_back(ChartLineOf(QString::fromStdU16String(series.name), series.points, s,
                                dark_ground, canvas_->widget()->width()));
  }
  canvas_->Draw(lines, SpanOf(lines));
}

}  // namespace qelmor::gui
