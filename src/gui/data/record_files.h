// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A console's record on disk: Save writes the whole record once, the log
// appends every exchange as it is recorded. All writing runs on a file
// thread, so a slow disk or a hung network share never stops the window:
// log lines the thread cannot keep up with are dropped (and said so), and
// closing waits for it only a few seconds.

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "consoles/file_worker.h"
#include "record/listener_list.h"
#include "record/record_file.h"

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
  // Waits for the file thread at most end_wait(); lines it has not written
  // by then are given up, with a note on stderr.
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
  bool logging() const { return log_on; }
  const QString& log_path() const { return log_file; }
  // Log lines dropped since the log started: the file did not keep up.
  std::uint64_t unlogged() const { return unlogged_total; }
  // At most this many log lines wait for the file thread (tests shorten it).
  void set_queue_bound(size_t lines) { worker.set_bound(lines); }
  std::chrono::milliseconds end_wait() const { return end_wait_ms; }
  void set_end_wait(std::chrono::milliseconds wait) { end_wait_ms = wait; }

  // The dialogs' captions.
  static QString SaveCaption();
  static QString LogCaption();

 signals:
  // A save finished well (a failed one shows its message).
  void Saved(const QString& path);
  void LogChanged(bool logging, const QString& path);
  // Lines were dropped from the log (unlogged() has the count).
  void LinesUnlogged();

 private:
  void Log(const RecordEntry& entry);
  void LogFailed(const QString& error);

  Console& console;
  QWidget* owner;
  FileChooser choose;
  QString last_save;
  QString log_file;
  // The record's listener runs on the window's thread, as all of these do.
  bool log_on = false;
  std::uint64_t unlogged_total = 0;
  std::uint64_t unlogged_here = 0;  // dropped since the last line queued
  std::chrono::milliseconds end_wait_ms = FileWorker::kDefaultEndWait;
  // What the file thread uses is shared with its jobs, so that a job left
  // running on a hung disk at the end never touches what has gone.
  struct LogState {
    RecordWriter writer;
    std::atomic<std::uint64_t> queued{0};  // log lines queued or being written
  };
  std::shared_ptr<LogState> log_state = std::make_shared<LogState>();
  std::function<void(std::function<void()>)> to_window;
  FileWorker worker;
  // Last: the record stops telling this before the file thread ends.
  Listening listening;
};

// The standard save dialog of a record file (text or CSV).
QString ChooseRecordFile(QWidget* owner, const QString& caption, const QString& suggested);

}  // namespace qelmor::gui
