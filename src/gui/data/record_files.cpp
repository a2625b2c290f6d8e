// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/data/record_files.h"

#include <QFileDialog>
#include <QFileInfo>

#include <cstdio>
#include <utility>
#include <vector>

#include "consoles/console.h"
#include "gui/common/dialog_folder.h"
#include "gui/common/message_box.h"
#include "gui/common/window_inbox.h"

namespace qelmor::gui {

namespace {

// Writes a console's record to files chosen in a save dialog, on a file thread. Save copies the
// whole record and writes it once; StartLog opens a log that then receives each entry the record
// listener passes to Log. The writer and a count of queued lines sit in a shared LogState held by
// every job, and results return to the window's thread through to_window. A line the worker
// refuses is counted as unlogged, and the next queued line first writes a note giving how many are
// missing. A write error closes the writer, stops the log and shows a message.
const QString kTextFilter = QStringLiteral("文本/Text (*.txt *.log)");
const QString kCsvFilter = QStringLiteral("CSV (*.csv)");

Message CannotWrite(const QString& error) {
  return {QStringLiteral("无法写入文件/Cannot write the file"), QStringLiteral("提示/Hint"),
          MessageIcon::kWarning, error};
}

// The log's own note where lines are missing.
std::u16string UnloggedNote(std::uint64_t lines) {
  return QStringLiteral("日志文件跟不上，这里少了 %1 行/The log file did not keep up: %1 lines "
                        "missing here")
      .arg(lines)
      .toStdU16String();
}

}  // namespace

QString ChooseRecordFile(QWidget* owner, const QString& caption, const QString& suggested) {
  QFileDialog dialog(owner, caption, DialogStartPath(suggested));
  dialog.setObjectName(QStringLiteral("record_file_dialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({kTextFilter, kCsvFilter});
  // The CSV filter and suffix are chosen only for a name ending in .csv in any case, such as
  // "Data.CSV"; any other name, empty included, starts as text.
  const bool csv = suggested.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
  dialog.selectNameFilter(csv ? kCsvFilter : kTextFilter);
  dialog.setDefaultSuffix(csv ? QStringLiteral("csv") : QStringLiteral("txt"));
  // Switching the filter switches the suffix added to a name typed without one.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
    dialog.setDefaultSuffix(f == kCsvFilter ? QStringLiteral("csv") : QStringLiteral("txt"));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

QString RecordFiles::SaveCaption() {
  return QStringLiteral("保存记录/Save record");
}

QString RecordFiles::LogCaption() {
  return QStringLiteral("记录到文件/Log to file");
}

RecordFiles::RecordFiles(Console& console, QWidget* owner)
    : QObject(owner),
      console(console),
      owner(owner),
      choose(ChooseRecordFile),
      to_window((new WindowInbox(this))->MakeSender()) {
  listening = console.AddRecordListener([this](const RecordEntry& entry) { Log(entry); });
}

RecordFiles::~RecordFiles() {
  // Lines still counted in queued after this wait are the ones given up.
  worker.Stop(JobThread::EndPolicy::DrainFor(end_wait_ms));
  const std::uint64_t lost = log_state->queued.load();
  if (lost == 0) return;
  // The window is closing: there is no one left to tell but the console.
  std::fprintf(stderr,
               "qelmor: %llu lines were not written to the log %s: the file did not take them "
               "within %lld ms\n",
               static_cast<unsigned long long>(lost), qPrintable(log_file),
               static_cast<long long>(end_wait_ms.count()));
}

// Runs on the window's thread, as the record's listener; the line is copied
// to the file thread.
void RecordFiles::Log(const RecordEntry& entry) {
  if (!log_on) return;
  // Example: three lines refused, then a fourth queued; its job writes a note "3 lines missing"
  // before the entry, and unlogged_here falls to 0.
  const std::uint64_t missed = unlogged_here;
  // Counted before posting so the job's decrement always follows it; a refusal takes it back.
  ++log_state->queued;
  const bool queued = worker.TryPost([state = log_state, send = to_window, entry, missed, this] {
    std::string error;
    // A log that failed stays shut until it is started again.
    if (state->writer.is_open()) {
      if (missed > 0) error = state->writer.Append(MakeNoteEntry(LocalNow(), UnloggedNote(missed)));
      if (error.empty()) error = state->writer.Append(entry);
      if (!error.empty()) {
        state->writer.Close();
        // Delivered only while this object is there.
        send([this, text = QString::fromStdString(error)] { LogFailed(text); });
      }
    }
    --state->queued;
  });
  if (queued) {
    unlogged_here -= missed;
    return;
  }
  // Refused by the worker's bound: the line counts as unlogged since the last queued line and
  // since the log started, and the signal is emitted later through to_window.
  --log_state->queued;
  ++unlogged_here;
  ++unlogged_total;
  to_window([this] { LinesUnlogged(); });
}

void RecordFiles::Save() {
  const QString path = choose(owner, SaveCaption(), last_save);
  if (path.isEmpty()) return;
  last_save = path;
  // A copy, so the record goes on while the file is written.
  const ExchangeRecord& record = console.record();
  std::vector<RecordEntry> entries;
  entries.reserve(record.size());
  for (size_t i = 0; i < record.size(); ++i) entries.push_back(record.entry(i));
  const std::string file = path.toStdString();
  // The format follows the file name through FormatForName; the result returns to the window's
  // thread as Saved or a warning.
  worker.Post([this, send = to_window, file, path, entries = std::move(entries)] {
    const std::string error = WriteRecordFile(file, FormatForName(file), entries);
    send([this, path, text = QString::fromStdString(error)] {
      if (text.isEmpty()) {
        emit Saved(path);
      } else {
        ShowMessage(owner, CannotWrite(text));
      }
    });
  });
}

bool RecordFiles::StartLog() {
  const QString path = choose(owner, LogCaption(), log_file);
  if (path.isEmpty()) return false;
  // Any running log is closed and reported stopped before the new one is chosen.
  StopLog();
  log_file = path;
  // unlogged() counts for this log only.
  unlogged_total = 0;
  unlogged_here = 0;
  const std::string file = path.toStdString();
  // The log is on at once, so lines recorded before the file opens are posted after this open job.
  worker.Post([this, state = log_state, send = to_window, file] {
    const std::string error = state->writer.Open(file, FormatForName(file));
    if (error.empty()) return;
    send([this, text = QString::fromStdString(error)] { LogFailed(text); });
  });
  log_on = true;
  emit LogChanged(true, log_file);
  return true;
}

void RecordFiles::StopLog() {
  // A second stop returns at once, with no further close job or LogChanged.
  if (!std::exchange(log_on, false)) return;
  worker.Post([state = log_state] { state->writer.Close(); });
  emit LogChanged(false, log_file);
}

void RecordFiles::LogFailed(const QString& error) {
  StopLog();
  ShowMessage(owner, CannotWrite(error));
}

}  // namespace qelmor::gui
