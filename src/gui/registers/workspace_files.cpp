// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/registers/workspace_files.h"

#include <span>
#include <string_view>
#include <vector>

#include "codec/utf8.h"
#include "consoles/file_worker.h"
#include "gui/common/profile.h"
#include "gui/common/window_inbox.h"
#include "library/file_bytes.h"
#include "serial/port_list.h"

namespace qelmor::gui {
namespace {

// The settings key that holds the list of recent workspace paths, shared by ReadRecentWorkspaces
// and RememberRecentWorkspace.
const QString& RecentKey() {
  static const QString key = QStringLiteral("Workspaces/Recent");
  return key;
}

}  // namespace

WorkspaceFiles::WorkspaceFiles(QObject* parent)
    : QObject(parent), worker(std::make_unique<FileWorker>()), inbox(new WindowInbox(this)) {}

WorkspaceFiles::~WorkspaceFiles() = default;

void WorkspaceFiles::Open(const QString& path, Opened done) {
  // Counts requests posted but not yet answered; busy() reads it. It drops only inside the inbox
  // callback, on the window's thread, so it is never touched from the worker.
  ++pending;
  worker->Post(
      [file = path.toStdString(), send = inbox->MakeSender(), this, done = std::move(done)] {
        std::string error;
        // Reading and parsing run on the FileWorker. If the read fails, `read` keeps its default
        // workspace and `error` holds the read's message; a parse problem replaces `error` with
        // its own text.
        const auto bytes = ReadFileBytes(file, error);
        WorkspaceRead read;
        if (bytes) {
          read = ReadWorkspace(
              std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
          if (read.problem) error = WorkspaceProblemText(*read.problem);
        }
        // `this` is used only on the window's thread, while the inbox delivers.
        send([this, read = std::move(read), error, done] {
          --pending;
          // `done` always runs, on the window's thread. An empty `error` means the workspace is
          // good.
          done(read.workspace, QString::fromStdString(error));
        });
      });
}

void WorkspaceFiles::Save(const QString& path, const Workspace& workspace, Saved done) {
  ++pending;
  // WriteWorkspace runs here, on the caller's thread, before the post. The worker only writes the
  // finished text it holds by value, so later edits to `workspace` cannot reach the file.
  worker->Post([file = path.toStdString(), text = WriteWorkspace(workspace),
                send = inbox->MakeSender(), this, done = std::move(done)] {
    std::string error;
    WriteFileBytes(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                   error);
    send([this, error, done] {
      --pending;
      done(QString::fromStdString(error));
    });
  });
}

QStringList ReadRecentWorkspaces() {
  QStringList stored = ApplicationProfile().value(RecentKey()).toStringList();
  // Empty entries are dropped before the cut to kRecentPortCount, so a blank stored path never
  // takes one of the places.
  stored.removeAll(QString());
  return stored.mid(0, static_cast<int>(kRecentPortCount));
}

QStringList RememberRecentWorkspace(const QString& path) {
  std::vector<std::u16string> recent;
  for (const QString& p : ReadRecentWorkspaces()) recent.push_back(p.toStdU16String());
  QStringList result;
  // The list is merged by the same routine as the recent ports. The result is stored and returned,
  // so the caller can refill its recent menu without reading the settings again.
  for (const std::u16string& p : RememberPort(recent, path.toStdU16String()))
    result << QString::fromStdU16String(p);
  ApplicationProfile().setValue(RecentKey(), result);
  return result;
}

}  // namespace qelmor::gui
