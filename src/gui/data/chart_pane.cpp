// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/data/chart_pane.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "consoles/console.h"
#include "consoles/file_worker.h"
#include "gui/common/dialog_folder.h"
#include "gui/common/message_box.h"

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
    : QWidget(parent),
      console(console),
      chart_(new QChart),
      view(new QChartView(chart_, this)),
      time_axis(new QDateTimeAxis),
      value_axis(new QValueAxis) {
  setObjectName(QStringLiteral("chart_pane"));
  setAccessibleName(QStringLiteral("图表/Chart"));
  chart_->legend()->setAlignment(Qt::AlignRight);
  chart_->setMargins(QMargins(4, 4, 4, 4));
  time_axis->setFormat(QStringLiteral("HH:mm:ss"));
  time_axis->setTickCount(5);
  chart_->addAxis(time_axis, Qt::AlignBottom);
  chart_->addAxis(value_axis, Qt::AlignLeft);
  view->setObjectName(QStringLiteral("chart_view"));
  view->setAccessibleName(QStringLiteral("图表/Chart"));
  view->setToolTip(QStringLiteral("拖出一个矩形放大/Drag a rectangle to zoom in"));
  view->setRubberBand(QChartView::RectangleRubberBand);
  view->setMinimumHeight(220);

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
  layout->addWidget(view, 1);

  connect(pause_button, &QPushButton::toggled, this, [this](bool paused) {
    if (!paused) Redraw();
  });
  connect(zoom_in_button, &QPushButton::clicked, this, [this] { chart_->zoomIn(); });
  connect(zoom_out_button, &QPushButton::clicked, this, [this] { chart_->zoomOut(); });
  connect(reset_button, &QPushButton::clicked, this, &ChartPane::ResetZoom);
  connect(save_button, &QPushButton::clicked, this, &ChartPane::AskAndSaveImage);

  redraw_timer.setInterval(kRedrawMs);
  connect(&redraw_timer, &QTimer::timeout, this, [this] {
    if (dirty && !pause_button->isChecked()) Redraw();
  });

  // Runs where the exchange runs: the entry is handed to the window's thread.
  console.AddRecordListener([this](const RecordEntry& entry) {
    if (!collecting.load()) return;
    QMetaObject::invokeMethod(
        this, [this, entry] { Collect(entry); }, Qt::QueuedConnection);
  });
}

ChartPane::~ChartPane() = default;

void ChartPane::Collect(const RecordEntry& entry) {
  if (!collecting.load()) return;
  dirty = plot.Add(entry) || dirty;
}

void ChartPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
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
  for (QLineSeries* line : lines) line->clear();
  QWidget::hideEvent(event);
}

void ChartPane::Redraw() {
  dirty = false;
  while (lines.size() < plot.series_count()) {
    auto* line = new QLineSeries;
    line->setName(QStringLiteral("值/Value %1").arg(lines.size() + 1));
    chart_->addSeries(line);
    line->attachAxis(time_axis);
    line->attachAxis(value_axis);
    lines.push_back(line);
  }
  // A bucket of the first, lowest, highest and last point every 12 pixels
  // keeps the shape and every peak of a long series.
  const size_t buckets = static_cast<size_t>(std::max(view->width() / 12, 16));
  double t_min = INFINITY, t_max = -INFINITY, v_min = INFINITY, v_max = -INFINITY;
  for (size_t s = 0; s < lines.size(); ++s) {
    QList<QPointF> points;
    if (s < plot.series_count()) {
      const auto drawn = Decimate(plot.series(s), buckets);
      points.reserve(static_cast<qsizetype>(drawn.size()));
      for (const PlotPoint& p : drawn) {
        points.append(QPointF(p.time_ms, p.value));
        v_min = std::min(v_min, p.value);
        v_max = std::max(v_max, p.value);
      }
      if (!drawn.empty()) {
        t_min = std::min(t_min, drawn.front().time_ms);
        t_max = std::max(t_max, drawn.back().time_ms);
      }
    }
    lines[s]->replace(points);
  }
  // A zoomed chart keeps the part the user looks at.
  if (chart_->isZoomed() || t_min > t_max) return;
  if (t_max - t_min < 1000) t_max = t_min + 1000;
  const double margin = v_max > v_min ? (v_max - v_min) * 0.05 : 1;
  time_axis->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(t_min)),
                      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(t_max)));
  value_axis->setRange(v_min - margin, v_max + margin);
}

void ChartPane::ResetZoom() {
  chart_->zoomReset();
  Redraw();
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
  const QImage image = view->grab().toImage();
  if (!worker) worker = std::make_unique<FileWorker>();
  worker->Post([this, image, path] {
    const bool saved = image.save(path, "PNG");
    QMetaObject::invokeMethod(
        this,
        [this, saved, path] {
          if (saved) {
            emit Saved(path);
          } else {
            ShowMessage(this, {QStringLiteral("无法写入文件/Cannot write the file"),
                               QStringLiteral("提示/Hint"), MessageIcon::Warning, path});
          }
        },
        Qt::QueuedConnection);
  });
}

}  // namespace qelmor::gui
