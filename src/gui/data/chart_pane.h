// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chart of a console: the values of its replies against time, one line
// per value position and format. While hidden it collects and draws nothing;
// shown, it starts from the record's lines and follows every new one,
// drawing a few times a second at most. The drawing surface comes from the
// chart library, loaded when a chart is first shown.

#include <QTimer>
#include <QWidget>

#include <functional>

#include "record/listener_list.h"
#include "record/plot_data.h"

class QLabel;

namespace qelmor {
class Console;
}  // namespace qelmor

namespace qelmor::gui {

class ChartBar;
class ChartCanvas;

class ChartPane : public QWidget {
  Q_OBJECT

 public:
  ChartPane(Console& console, QWidget* parent = nullptr);
  ~ChartPane() override;

  // Draws the collected points now (the timer does it while shown).
  void Redraw();
  // Points kept per series.
  const PlotData& data() const { return plot; }
  // The drawing surface; null until first shown, or when the chart library
  // could not be loaded.
  ChartCanvas* canvas() const { return canvas_; }
  // Saves the chart as a PNG image to `path` on a file thread; the
  // answer comes back as Saved or a message.
  void SaveImage(const QString& path);

 signals:
  void Saved(const QString& path);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  bool MakeCanvas();
  void Collect(const RecordEntry& entry);
  void OnRecordCleared();

  Console& console;
  PlotData plot;
  bool dirty = false;
  bool collecting = false;
  ChartCanvas* canvas_ = nullptr;  // a child widget
  QLabel* note;                    // nothing to plot, or no chart library
  ChartBar* bar;
  QTimer redraw_timer;
  // Hands work to this pane's thread (its WindowInbox).
  std::function<void(std::function<void()>)> to_window;
  // Ends with this pane, which the console may outlive (or not).
  Listening listening;
  Listening clear_listening;
};

}  // namespace qelmor::gui
