// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A console's record on disk: Save writes the whole record once, the log
// appends every exchange as it is recorded. All writing runs on a file
// thread, so a slow disk or a hung network share never stops the window.

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

#include "consoles/file_worker.h"
#include "consoles/record_file.h"

class QWidget;

namespace qelmor {
class Console;
}

namespace qelmor::gui {

class RecordFiles : public QObject {
  Q_OBJECT

 public:
  // Asks for a file name to save to or log into; empty when cancelled.
  // `suggested` is the name the dialog starts with.
  using FileChooser =
      std::function<QString(QWidget* owner, const QString& caption, const QString& suggested)>;

  RecordFiles(Console& console, QWidget* owner);
  ~RecordFiles() override;

  // Tests answer the dialog themselves.
  void SetFileChooser(FileChooser chooser) { choose = std::move(chooser); }

  // Asks for a file and writes the record to it: text exactly as shown, or
  // CSV for a name ending in .csv.
  void Save();
  // Asks for the log file (the last one is offered again) and appends every
  // exchange from now on; false when cancelled.
  bool StartLog();
  void StopLog();
  bool logging() const { return log_on.load(); }
  const QString& log_path() const { return log_file; }

  // The dialogs' captions.
  static QString SaveCaption();
  static QString LogCaption();

 signals:
  // A save finished well (a failed one shows its message).
  void Saved(const QString& path);
  void LogChanged(bool logging, const QString& path);

 private:
  void LogFailed(const QString& error);

  Console& console;
  QWidget* owner;
  FileChooser choose;
  QString last_save;
  QString log_file;
  std::atomic<bool> log_on{false};
  RecordWriter log_writer;  // used on the file thread only
  FileWorker worker;        // last: its thread ends first, with the writer still there
};

// The standard save dialog of a record file (text or CSV).
QString ChooseRecordFile(QWidget* owner, const QString& caption, const QString& suggested);

}  // namespace qelmor::gui
