// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/data/chart_pane.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "consoles/console.h"
#include "gui/common/window_inbox.h"
#include "gui/consoles/form_controls.h"
#include "gui/data/chart_bar.h"
#include "gui/data/chart_canvas.h"
#include "gui/data/chart_library.h"
#include "gui/data/chart_lines.h"

namespace qelmor::gui {

namespace {

constexpr int kRedrawMs = 250;

}  // namespace

ChartPane::ChartPane(Console& console, QWidget* parent)
    : QWidget(parent), console(console), note(new QLabel(this)) {
  to_window = (new WindowInbox(this))->MakeSender();
  setObjectName(QStringLiteral("chart_pane"));
  setAccessibleName(QStringLiteral("图表/Chart"));
  note->setObjectName(QStringLiteral("chart_note"));
  note->setAccessibleName(QStringLiteral("图表提示/Chart note"));
  note->setWordWrap(true);
  note->setTextInteractionFlags(Qt::TextSelectableByMouse);
  note->hide();

  bar = new ChartBar([this] { Redraw(); }, this);
  connect(bar, &ChartBar::Saved, this, &ChartPane::Saved);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(note);

  redraw_timer.setInterval(kRedrawMs);
  connect(&redraw_timer, &QTimer::timeout, this, [this] {
    if (dirty && !bar->paused()) Redraw();
  });

  // Runs on the window's thread, inside the console's Finish: the entry is
  // taken after it, with the window's other work.
  listening = console.AddRecordListener([this](const RecordEntry& entry) {
    if (!collecting) return;
    to_window([this, entry] { Collect(entry); });
  });
  // Queued behind the entries recorded before the record was emptied.
  clear_listening = console.AddClearListener([this] {
    to_window([this] { OnRecordCleared(); });
  });
}

ChartPane::~ChartPane() = default;

bool ChartPane::MakeCanvas() {
  if (canvas_ != nullptr) return true;
  const ChartLibrary& library = LoadChartLibrary();
  const bool made = library.make != nullptr;
  if (made) {
    canvas_ = library.make(this);
    static_cast<QVBoxLayout*>(layout())->addWidget(canvas_->widget(), 1);
  } else {
    note->setText(library.problem);
    note->show();
  }
  bar->SetCanvas(canvas_);
  return made;
}

void ChartPane::Collect(const RecordEntry& entry) {
  if (!collecting) return;
  dirty = plot.Add(entry) || dirty;
  // The note follows the newest reply even when it adds no point.
  if (note->isVisible() != plot.raw_replies()) dirty = true;
}

void ChartPane::OnRecordCleared() {
  plot.Clear();
  if (canvas_ != nullptr) canvas_->ResetZoom();
  if (collecting) Redraw();
}

void ChartPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!MakeCanvas()) return;
  // Start from the lines the record still holds, oldest first.
  plot.Clear();
  const ExchangeRecord& record = console.record();
  const size_t from = std::min(record.size(), plot.bound());
  for (size_t i = from; i-- > 0;) plot.Add(record.entry(i));
  collecting = true;
  Redraw();
  redraw_timer.start();
}

void ChartPane::hideEvent(QHideEvent* event) {
  collecting = false;
  redraw_timer.stop();
  plot.Clear();
  // Shown again, the chart starts with its axes fitted to what it then holds.
  if (canvas_ != nullptr) {
    canvas_->ResetZoom();
    canvas_->Draw({}, SpanOf({}));
  }
  QWidget::hideEvent(event);
}

void ChartPane::Redraw() {
  dirty = false;
  if (canvas_ == nullptr) return;  // the note tells why
  if (plot.raw_replies()) {
    note->setText(QStringLiteral("回复显示为原始数据，没有可画的数值：请选一种数值格式/The replies "
                                 "are shown as Data: nothing to plot; choose a number format"));
  }
  note->setVisible(plot.raw_replies());
  std::vector<ChartLine> lines;
  lines.reserve(plot.series_count());
  for (size_t s = 0; s < plot.series_count(); ++s) {
    lines.push_back(ChartLineOf(ToQString(plot.SeriesName(s)), plot.series(s), s,
                                bar->dark_ground(), canvas_->widget()->width()));
  }
  canvas_->Draw(lines, SpanOf(lines));
}

void ChartPane::SaveImage(const QString& path) {
  bar->SaveImage(path);
}

}  // namespace qelmor::gui
