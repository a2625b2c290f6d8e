// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a console adds for keeping and seeing its data: Save record
// (Ctrl+Shift+S), Log to file (Ctrl+Shift+L) and Chart (Ctrl+Shift+G), in
// the record edit's context menu and as keys of the console; and a strip
// under the form that appears only when it has something to show: the log
// being written, lines dropped from the record edit, the chart. The notes
// take one line: a save's and the dropped lines' go away by themselves, and
// the close button takes them all away until there is something new.

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdint>

#include "record/listener_list.h"

class QAction;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qelmor {
class Console;
}

namespace qelmor::gui {

class ChartPane;
class NoteLabel;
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
  QToolButton* close_notes_button() const { return close_notes; }
  RecordFiles& files() const { return *record_files; }
  Console& record_console() const { return console; }
  ChartPane& chart_pane() const { return *pane; }
  // The strip's text, whole: the log file, dropped lines, the last save.
  QString status() const;
  // How long a save's or the dropped lines' note stays.
  static constexpr std::chrono::milliseconds kNoteLifetime{8000};

 private:
  void ShowMenu(const QPoint& at);
  void UpdateStatus();
  void CloseNotes();
  // The save's and the dropped lines' notes have been shown long enough.
  void ExpireNotes();

  Console& console;
  QPlainTextEdit* record_edit;
  RecordFiles* record_files;
  QAction* save;
  QAction* log;
  QAction* chart;
  NoteLabel* status_label;
  QPushButton* stop_logging;
  QToolButton* close_notes;
  QTimer note_expiry;
  ChartPane* pane;
  QString saved_note;
  std::uint64_t shown_dropped = 0;
  // The dropped lines are told once; again only after the record was emptied.
  bool dropped_told = false;
  bool log_note_closed = false;
  // Ends with this panel, which the console may outlive (or not).
  Listening listening;
};

}  // namespace qelmor::gui
