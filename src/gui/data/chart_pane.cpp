// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/data/chart_pane.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "consoles/console.h"
#include "consoles/file_worker.h"
#include "gui/common/dialog_folder.h"
#include "gui/common/message_box.h"
#include "gui/common/window_inbox.h"
#include "gui/consoles/form_controls.h"
#include "gui/data/chart_canvas.h"
#include "gui/data/chart_library.h"
#include "gui/data/chart_lines.h"

namespace qelmor::gui {

namespace {

constexpr int kRedrawMs = 250;

QPushButton* MakeButton(const QString& text, const QString& name, const QString& tip,
                        const QKeySequence& keys, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setAccessibleName(text);
  button->setToolTip(keys.isEmpty()
                         ? tip
                         : tip + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) +
                               QStringLiteral(")"));
  if (!keys.isEmpty()) button->setShortcut(keys);
  return button;
}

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

  pause_button = MakeButton(QStringLiteral("暂停/Pause"), QStringLiteral("chart_pause"),
                            QStringLiteral("停止刷新图表，数据照常收集/Stop redrawing; values are "
                                           "still collected"),
                            {}, this);
  pause_button->setCheckable(true);
  zoom_in_button = MakeButton(QStringLiteral("放大/Zoom in"), QStringLiteral("chart_zoom_in"),
                              QStringLiteral("放大图表/Zoom in"), QKeySequence::ZoomIn, this);
  zoom_out_button = MakeButton(QStringLiteral("缩小/Zoom out"), QStringLiteral("chart_zoom_out"),
                               QStringLiteral("缩小图表/Zoom out"), QKeySequence::ZoomOut, this);
  reset_button = MakeButton(QStringLiteral("复位/Reset"), QStringLiteral("chart_reset"),
                            QStringLiteral("显示全部数据/Show all values again"), {}, this);
  save_button =
      MakeButton(QStringLiteral("保存图片/Save PNG"), QStringLiteral("chart_save"),
                 QStringLiteral("把图表保存为 PNG 图片/Save the chart as a PNG image"), {}, this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b :
       {pause_button, zoom_in_button, zoom_out_button, reset_button, save_button}) {
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(buttons);
  layout->addWidget(note);

  connect(pause_button, &QPushButton::toggled, this, [this](bool paused) {
    if (!paused) Redraw();
  });
  connect(zoom_in_button, &QPushButton::clicked, this, [this] {
    if (canvas_ != nullptr) canvas_->ZoomIn();
  });
  connect(zoom_out_button, &QPushButton::clicked, this, [this] {
    if (canvas_ != nullptr) canvas_->ZoomOut();
  });
  connect(reset_button, &QPushButton::clicked, this, [this] {
    if (canvas_ != nullptr) canvas_->ResetZoom();
    Redraw();
  });
  connect(save_button, &QPushButton::clicked, this, &ChartPane::AskAndSaveImage);

  redraw_timer.setInterval(kRedrawMs);
  connect(&redraw_timer, &QTimer::timeout, this, [this] {
    if (dirty && !pause_button->isChecked()) Redraw();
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
    ApplyLooks();
  } else {
    note->setText(library.problem);
    note->show();
  }
  for (QPushButton* b : {pause_button, zoom_in_button, zoom_out_button, reset_button, save_button}) {
    b->setEnabled(made);
  }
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

void ChartPane::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    ApplyLooks();
  }
}

void ChartPane::ApplyLooks() {
  const QPalette& colours = palette();
  dark_ground = colours.color(QPalette::Window).lightness() < 128;
  if (canvas_ == nullptr) return;
  canvas_->SetLooks({colours.color(QPalette::Window), colours.color(QPalette::WindowText),
                     colours.color(QPalette::Mid)});
  if (collecting) Redraw();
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
    lines.push_back(ChartLineOf(ToQString(plot.SeriesName(s)), plot.series(s), s, dark_ground,
                                canvas_->widget()->width()));
  }
  canvas_->Draw(lines, SpanOf(lines));
}

void ChartPane::AskAndSaveImage() {
  const QString path =
      QFileDialog::getSaveFileName(this, QStringLiteral("保存图片/Save PNG"),
                                   DialogStartPath(last_image), QStringLiteral("PNG (*.png)"));
  if (path.isEmpty()) return;
  last_image = path;
  SaveImage(path);
}

void ChartPane::SaveImage(const QString& path) {
  if (canvas_ == nullptr) return;
  const QImage image = canvas_->Image();
  if (!worker) worker = std::make_unique<FileWorker>();
  worker->Post([this, image, path, send = to_window] {
    const bool saved = image.save(path, "PNG");
    send([this, saved, path] {
      if (saved) {
        emit Saved(path);
      } else {
        ShowMessage(this, {QStringLiteral("无法写入文件/Cannot write the file"),
                           QStringLiteral("提示/Hint"), MessageIcon::Warning, path});
      }
    });
  });
}

}  // namespace qelmor::gui
