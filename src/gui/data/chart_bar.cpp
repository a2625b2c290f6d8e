// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/data/chart_bar.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>

#include "consoles/file_worker.h"
#include "gui/common/dialog_folder.h"
#include "gui/common/message_box.h"
#include "gui/common/window_inbox.h"
#include "gui/data/chart_canvas.h"

namespace qelmor::gui {

namespace {

// Uses the caption as the accessible name. When keys are given, it binds them as the shortcut and
// appends them in the platform's own notation to the tooltip, as "tip (keys)".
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

// Lays out the five buttons in one row, with a stretch after them so they keep to the left edge;
// SetCanvas later enables or disables them together.
ChartBar::ChartBar(std::function<void()> redraw_now, QWidget* parent)
    : QWidget(parent), redraw(std::move(redraw_now)) {
  setObjectName(QStringLiteral("chart_bar"));
  setAccessibleName(QStringLiteral("图表按钮/Chart buttons"));
  pause_button = MakeButton(QStringLiteral("暂停/Pause"), QStringLiteral("chart_pause"),
                            QStringLiteral("停止刷新图表，数据照常收集/Stop redrawing; values are "
                                           "still collected"),
                            {}, this);
  // Checkable, so paused() reads its checked state; the pane's timer skips redraws while it is
  // checked.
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
  auto* buttons = new QHBoxLayout(this);
  buttons->setContentsMargins(0, 0, 0, 0);
  for (QPushButton* b :
       {pause_button, zoom_in_button, zoom_out_button, reset_button, save_button}) {
    buttons->addWidget(b);
  }
  buttons->addStretch(1);

  // Unchecking redraws at once, so the chart catches up on the points collected while paused.
  connect(pause_button, &QPushButton::toggled, this, [this](bool on) {
    if (!on) redraw();
  });
  // The zoom buttons do nothing without a canvas; SetCanvas also disables them then.
  connect(zoom_in_button, &QPushButton::clicked, this, [this] {
    if (canvas != nullptr) canvas->ZoomIn();
  });
  connect(zoom_out_button, &QPushButton::clicked, this, [this] {
    if (canvas != nullptr) canvas->ZoomOut();
  });
  // Reset also redraws, so the axes take a span fitted to the current points rather than the last
  // Draw's.
  connect(reset_button, &QPushButton::clicked, this, [this] {
    if (canvas != nullptr) canvas->ResetZoom();
    redraw();
  });
  connect(save_button, &QPushButton::clicked, this, &ChartBar::AskAndSaveImage);
}

ChartBar::~ChartBar() = default;

// A null canvas disables all five buttons; a real one enables them and at once receives the
// current colours.
void ChartBar::SetCanvas(ChartCanvas* made) {
  canvas = made;
  for (QPushButton* b :
       {pause_button, zoom_in_button, zoom_out_button, reset_button, save_button}) {
    b->setEnabled(canvas != nullptr);
  }
  ApplyLooks();
}

bool ChartBar::paused() const {
  return pause_button->isChecked();
}

// Lightness runs 0 to 255, so a window colour of lightness 40 counts as dark, and one of 200 does
// not.
bool ChartBar::dark_ground() const {
  return palette().color(QPalette::Window).lightness() < 128;
}

void ChartBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A new look reaches every widget as a palette (and maybe style) change.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    ApplyLooks();
  }
}

// Returns early before a canvas exists; SetCanvas calls it again once one is set.
void ChartBar::ApplyLooks() {
  if (canvas == nullptr) return;
  const QPalette& colours = palette();
  // The palette's Window, WindowText and Mid become ground, text and grid, in ChartLooks' field
  // order.
  canvas->SetLooks({colours.color(QPalette::Window), colours.color(QPalette::WindowText),
                    colours.color(QPalette::Mid)});
  // The lines' colours follow the ground.
  redraw();
}

void ChartBar::AskAndSaveImage() {
  const QString path =
      QFileDialog::getSaveFileName(this, QStringLiteral("保存图片/Save PNG"),
                                   DialogStartPath(last_image), QStringLiteral("PNG (*.png)"));
  // An empty path means the dialog was cancelled; only a chosen path is kept, so the next dialog
  // opens there.
  if (path.isEmpty()) return;
  last_image = path;
  SaveImage(path);
}

// The image is grabbed on the window's thread and written on the worker's. The worker and its
// sender back to the window are made on the first save and reused after that.
void ChartBar::SaveImage(const QString& path) {
  if (canvas == nullptr) return;
  const QImage image = canvas->Image();
  if (!worker) {
    worker = std::make_unique<FileWorker>();
    to_window = (new WindowInbox(this))->MakeSender();
  }
  // The image and path are captured by value, so the file thread works on its own copies; the
  // outcome comes back through the sender and is handled on the window's side.
  worker->Post([this, image, path, send = to_window] {
    const bool saved = image.save(path, "PNG");
    send([this, saved, path] {
      if (saved) {
        emit Saved(path);
      } else {
        // A failed write shows a warning naming the file; nothing is retried.
        ShowMessage(this, {QStringLiteral("无法写入文件/Cannot write the file"),
                           QStringLiteral("提示/Hint"), MessageIcon::kWarning, path});
      }
    });
  });
}

}  // namespace qelmor::gui
