// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/library_document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

#include "gui/library/library_tree_view.h"
#include "library/library_folder.h"
#include "library/library_reader.h"

namespace qelmor::gui {

namespace {

// The default chooser: a modal open dialog for one existing file with the *.cfl filter
// preselected. Cancelling or selecting nothing returns an empty string, which OnLoadLibrary reads
// as "cancelled".
QString ChooseWithDialog(QWidget* owner, const QString& initial_folder) {
  QFileDialog dialog(owner, QStringLiteral("添加指令库/Add Instruction Library"), initial_folder);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters({QStringLiteral("Text Files(*.cfl)"), QStringLiteral("All Files(*.*)")});
  dialog.selectNameFilter(QStringLiteral("Text Files(*.cfl)"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace

// QString::toStdString converts to UTF-8.
std::string LibraryPathForCore(const QString& path) {
  // Qt 6 names files in UTF-8 on Linux too, as the core takes them.
  return path.toStdString();
}

// The real file dialog is used until SetFileChooser replaces it.
LibraryDocument::LibraryDocument(QObject* parent)
    : QObject(parent), choose_file(ChooseWithDialog) {}

// Views are held as QPointer, so a destroyed view reads as null and FindView's qobject_cast passes
// over it.
void LibraryDocument::AddView(QWidget* view) {
  views.emplace_back(view);
}

void LibraryDocument::SetFrame(QWidget* frame, std::function<qelmor::ConsoleProtocol()> protocol) {
  main_window = frame;
  current_protocol = std::move(protocol);
}

void LibraryDocument::SetFileChooser(FileChooser chooser) {
  choose_file = std::move(chooser);
}

void LibraryDocument::SetInitialFolder(const QString& folder) {
  initial_folder = folder;
}

void LibraryDocument::ReportNoView() {
  ShowMessage(main_window,
              Message{QStringLiteral("no"), QStringLiteral("qelmor"), MessageIcon::kNone, {}});
}

// Only one library at a time: while one is loaded the user is told and must close it first. An
// empty initial_folder falls back to LibraryFolder().
void LibraryDocument::OnLoadLibrary() {
  if (loaded) {
    ShowMessage(nullptr, HintMessage(QStringLiteral("文件已经打开了/The files are open")));
    return;
  }
  const QString path =
      choose_file(main_window, initial_folder.isEmpty() ? LibraryFolder() : initial_folder);
  if (path.isEmpty()) return;
  LoadLibraryFile(path);
}

// A failed read leaves loaded false and the tree untouched. PrepareSlots must run before FillTree
// so that the slots exist for children to find their parents; without a protocol source the
// character records are shown.
void LibraryDocument::LoadLibraryFile(const QString& path) {
  loaded = ReadLibraryFile(path);
  if (!loaded) return;
  LibraryTreeView* tree = FindView<LibraryTreeView>();
  if (!tree) return;
  tree->PrepareSlots();
  tree->FillTree(current_protocol ? current_protocol() : qelmor::ConsoleProtocol::kCharacter);
}

// The tree is cleared first, while record_count still holds the old count, and only then are the
// records dropped.
void LibraryDocument::OnCloseLibrary() {
  if (!loaded) return;
  if (LibraryTreeView* tree = FindView<LibraryTreeView>()) tree->ClearTree();
  ClearLibrary();
}

bool LibraryDocument::ReadLibraryFile(const QString& path) {
  // Case-sensitive on purpose: "X.CFL" is refused although the filter lists it.
  if (!QFileInfo(path).fileName().endsWith(QStringLiteral(".cfl"), Qt::CaseSensitive)) {
    ShowMessage(nullptr, HintMessage(QStringLiteral(
                             "只能打开的文件： **.cfl/\r\n That can only be opened： **.cfl")));
    return false;
  }
  qelmor::LibraryReadResult result = qelmor::ReadLibraryFile(LibraryPathForCore(path));
  // On failure the hint names the file in native separators, and the core's error text goes in as
  // informative text.
  if (!result) {
    Message message =
        HintMessage(QStringLiteral("指令库无法读取/The instruction library cannot be read：\n") +
                    QDir::toNativeSeparators(path));
    message.informative = QString::fromStdString(result.error.Message());
    ShowMessage(main_window, message);
    return false;
  }
  // Header and records are moved out of the result, and record_count mirrors the record list's
  // size from here on.
  header = std::move(result.library->header);
  records = std::move(result.library->records);
  record_count = static_cast<int>(records.size());
  return true;
}

void LibraryDocument::ClearLibrary() {
  records.clear();
  record_count = 0;
  loaded = false;
}

// "Library" beside the executable wins whenever it exists. The installed folder is used only when
// that one is missing and the installed one exists; otherwise the missing beside-path is still
// returned.
QString LibraryDocument::LibraryFolder() {
  const QString beside =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Library"));
  if (!QFileInfo(beside).isDir()) {
    const QString installed = QString::fromStdString(qelmor::InstalledLibraryFolder());
    if (!installed.isEmpty() && QFileInfo(installed).isDir()) return installed;
  }
  return beside;
}

}  // namespace qelmor::gui
