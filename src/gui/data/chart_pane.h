// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chart of a console: the values of its replies against time, one line
// per value position. While hidden it collects and draws nothing; shown, it
// starts from the record's lines and follows every new one, drawing a few
// times a second at most.

#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

#include "consoles/plot_data.h"

class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QPushButton;
class QValueAxis;

namespace qelmor {
class Console;
class FileWorker;
}  // namespace qelmor

namespace qelmor::gui {

class ChartPane : public QWidget {
  Q_OBJECT

 public:
  ChartPane(Console& console, QWidget* parent = nullptr);
  ~ChartPane() override;

  // Draws the collected points now (the timer does it while shown).
  void Redraw();
  // Points kept per series.
  const PlotData& data() const { return plot; }
  QChart* chart() const { return chart_; }
  // Saves the chart as a PNG image to `path` on the file thread; the
  // answer comes back as Saved or a message.
  void SaveImage(const QString& path);

 signals:
  void Saved(const QString& path);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Collect(const RecordEntry& entry);
  void ResetZoom();
  void AskAndSaveImage();

  Console& console;
  PlotData plot;
  bool dirty = false;
  std::atomic<bool> collecting{false};
  QChart* chart_;
  QChartView* view;
  QDateTimeAxis* time_axis;
  QValueAxis* value_axis;
  std::vector<QLineSeries*> lines;
  QPushButton* pause_button;
  QPushButton* zoom_in_button;
  QPushButton* zoom_out_button;
  QPushButton* reset_button;
  QPushButton* save_button;
  QTimer redraw_timer;
  std::unique_ptr<FileWorker> worker;  // made at the first image saved
  QString last_image;                  // where the save dialog opens next
};

}  // namespace qelmor::gui
