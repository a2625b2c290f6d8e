// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/data/record_files.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <vector>

#include "consoles/console.h"
#include "gui/common/dialog_folder.h"
#include "gui/common/message_box.h"

namespace qelmor::gui {

namespace {

const QString kTextFilter = QStringLiteral("文本/Text (*.txt *.log)");
const QString kCsvFilter = QStringLiteral("CSV (*.csv)");

Message CannotWrite(const QString& error) {
  return {QStringLiteral("无法写入文件/Cannot write the file"), QStringLiteral("提示/Hint"),
          MessageIcon::Warning, error};
}

}  // namespace

QString ChooseRecordFile(QWidget* owner, const QString& caption, const QString& suggested) {
  QFileDialog dialog(owner, caption, DialogStartPath(suggested));
  dialog.setObjectName(QStringLiteral("record_file_dialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({kTextFilter, kCsvFilter});
  const bool csv = suggested.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
  dialog.selectNameFilter(csv ? kCsvFilter : kTextFilter);
  dialog.setDefaultSuffix(csv ? QStringLiteral("csv") : QStringLiteral("txt"));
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
    : QObject(owner), console(console), owner(owner), choose(ChooseRecordFile) {
  // Runs where the exchange runs; the line is copied to the file thread.
  console.AddRecordListener([this](const RecordEntry& entry) {
    if (!log_on.load()) return;
    worker.Post([this, entry] {
      // A log that failed stays shut until it is started again.
      if (!log_writer.is_open()) return;
      const std::string error = log_writer.Append(entry);
      if (error.empty()) return;
      log_writer.Close();
      QMetaObject::invokeMethod(
          this, [this, text = QString::fromStdString(error)] { LogFailed(text); },
          Qt::QueuedConnection);
    });
  });
}

RecordFiles::~RecordFiles() = default;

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
  worker.Post([this, file, path, entries = std::move(entries)] {
    const std::string error = WriteRecordFile(file, FormatForName(file), entries);
    QMetaObject::invokeMethod(
        this,
        [this, path, text = QString::fromStdString(error)] {
          if (text.isEmpty()) {
            emit Saved(path);
          } else {
            ShowMessage(owner, CannotWrite(text));
          }
        },
        Qt::QueuedConnection);
  });
}

bool RecordFiles::StartLog() {
  const QString path = choose(owner, LogCaption(), log_file);
  if (path.isEmpty()) return false;
  StopLog();
  log_file = path;
  const std::string file = path.toStdString();
  worker.Post([this, file] {
    const std::string error = log_writer.Open(file, FormatForName(file));
    if (error.empty()) return;
    QMetaObject::invokeMethod(
        this, [this, text = QString::fromStdString(error)] { LogFailed(text); },
        Qt::QueuedConnection);
  });
  log_on = true;
  emit LogChanged(true, log_file);
  return true;
}

void RecordFiles::StopLog() {
  if (!log_on.exchange(false)) return;
  worker.Post([this] { log_writer.Close(); });
  emit LogChanged(false, log_file);
}

void RecordFiles::LogFailed(const QString& error) {
  StopLog();
  ShowMessage(owner, CannotWrite(error));
}

}  // namespace qelmor::gui
