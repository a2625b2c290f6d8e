// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The document: holds at most one command library and the views attached to
// it (the library tree and the two consoles).

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "gui/common/message_box.h"
#include "library/library_record.h"

class QWidget;

namespace qelmor::gui {

// A path as the core's file functions take it: UTF-8 on Windows (opened by
// its wide form there), the file system's bytes elsewhere.
std::string LibraryPathForCore(const QString& path);

class LibraryDocument : public QObject {
  Q_OBJECT

 public:
  explicit LibraryDocument(QObject* parent = nullptr);

  // Asks for a file (the main window's owner and the initial folder are
  // given); an empty result means the user cancelled.
  using FileChooser = std::function<QString(QWidget* owner, const QString& initial_folder)>;

  void AddView(QWidget* view);
  void SetFrame(QWidget* main_window, std::function<qelmor::ConsoleProtocol()> current_protocol);
  // Replaces the file-open dialog, for tests.
  void SetFileChooser(FileChooser chooser);
  // Makes the file dialog open in `folder` instead of LibraryFolder().
  void SetInitialFolder(const QString& folder);

  // First attached view of class T (or derived from it); when there is none,
  // says "no" and returns nullptr.
  template <class T>
  T* FindView() {
    for (const QPointer<QWidget>& view : views) {
      if (T* found = qobject_cast<T*>(view.data())) return found;
    }
    ReportNoView();
    return nullptr;
  }

  void OnLoadLibrary();
  // Loads `path` as OnLoadLibrary does with the file chosen in its dialog;
  // `qelmor FILE.cfl` starts with it.
  void LoadLibraryFile(const QString& path);
  void OnCloseLibrary();
  bool ReadLibraryFile(const QString& path);
  void ClearLibrary();

  // The folder the file dialog opens in unless SetInitialFolder says
  // otherwise: "Library" beside the program, else the installed library folder.
  static QString LibraryFolder();

  std::vector<qelmor::LibraryRecord> records;
  int record_count = 0;
  std::u16string header;
  bool loaded = false;

 private:
  void ReportNoView();

  std::vector<QPointer<QWidget>> views;
  QPointer<QWidget> main_window;
  std::function<qelmor::ConsoleProtocol()> current_protocol;
  FileChooser choose_file;
  QString initial_folder;  // empty: LibraryFolder()
};

}  // namespace qelmor::gui
