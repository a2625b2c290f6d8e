// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The register table's workspace files: read and written on a file thread,
// so a slow disk never holds the window; the outcome comes back to the
// window's thread. The recently used files are kept in the settings.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

#include "consoles/workspace_file.h"

namespace qelmor {
class FileWorker;
}

namespace qelmor::gui {

class WindowInbox;

class WorkspaceFiles : public QObject {
 public:
  explicit WorkspaceFiles(QObject* parent);
  ~WorkspaceFiles() override;

  // `done` gets the workspace, or the message naming what is wrong (the
  // file unreadable, bad JSON, an unknown version, a field) in `problem`.
  using Opened = std::function<void(const Workspace& workspace, const QString& problem)>;
  void Open(const QString& path, Opened done);
  // `done` gets an empty text, or why it was not written.
  using Saved = std::function<void(const QString& problem)>;
  void Save(const QString& path, const Workspace& workspace, Saved done);
  bool busy() const { return pending > 0; }

 private:
  std::unique_ptr<FileWorker> worker;
  WindowInbox* inbox;
  int pending = 0;
};

// The recently opened or saved workspaces, most recent first.
QStringList ReadRecentWorkspaces();
QStringList RememberRecentWorkspace(const QString& path);

}  // namespace qelmor::gui
