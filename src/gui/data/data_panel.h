// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a console adds for keeping and seeing its data: Save record
// (Ctrl+Shift+S), Log to file (Ctrl+Shift+L) and Chart (Ctrl+Shift+G), in
// the record edit's context menu and as keys of the console; and a strip
// under the form that appears only when it has something to show: the log
// being written, lines dropped from the record edit, the chart.

#include <QWidget>

#include <cstdint>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qelmor {
class Console;
}

namespace qelmor::gui {

class ChartPane;
class RecordFiles;

class DataPanel : public QWidget {
  Q_OBJECT

 public:
  // `console_view` takes the keys; `record_edit` gets the menu items.
  DataPanel(Console& console, QPlainTextEdit* record_edit, QWidget* console_view);

  QAction* save_action() const { return save; }
  QAction* log_action() const { return log; }
  QAction* chart_action() const { return chart; }
  QPushButton* stop_log_button() const { return stop_logging; }
  RecordFiles& files() const { return *record_files; }
  Console& record_console() const { return console; }
  ChartPane& chart_pane() const { return *pane; }
  // The strip's text: the log file, dropped lines, the last save.
  QString status() const;

 private:
  void ShowMenu(const QPoint& at);
  void UpdateStatus();

  Console& console;
  QPlainTextEdit* record_edit;
  RecordFiles* record_files;
  QAction* save;
  QAction* log;
  QAction* chart;
  QLabel* status_label;
  QPushButton* stop_logging;
  ChartPane* pane;
  QString saved_note;
  std::uint64_t shown_dropped = 0;
};

}  // namespace qelmor::gui
