// SPDX-License-Identifier: GPL-3.0-or-later
// `qelmor FILE.cfl`: the window starts with that library in the tree, from a
// folder whose name is Chinese and Korean (outside the Chinese code page
// Windows runs with in the tests).

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "app/application.h"
#include "captured_messages.h"
#include "gui/library/library_document.h"
#include "gui/library/library_tree_view.h"
#include "gui/shell/main_window.h"
#include "library/library_writer.h"

using qelmor::app::Application;
using qelmor::gui::LibraryDocument;
using qelmor::gui::LibraryPathForCore;

namespace {

// Writes a one-module library as a wide-string .cfl file into a folder whose path mixes Chinese
// and Korean. It then starts the Application with that path and checks that the document and the
// window's tree show the library with no message box. OneModule gives a single level-1, protocol-1
// record and a header that the test reads back. main points user settings at a temporary folder
// and builds the Application before the test object, which reaches it through qApp.
qelmor::LibraryFile OneModule() {
  qelmor::LibraryFile library;
  library.header = u"start";
  qelmor::LibraryRecord module;
  module.id = 1;
  module.protocol = 1;
  module.level = 1;
  module.label = u"模块";
  library.records.push_back(module);
  return library;
}

}  // namespace

class OpenAtStartTest : public QObject {
  Q_OBJECT

 private slots:
  void StartsWithTheLibraryLoaded() {
    QVERIFY(dir.isValid());
    // Nested non-ASCII folders are created first, since the writer needs the folder to exist.
    const QString folder = dir.filePath(QStringLiteral("中文目录/한국어"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("指令库.cfl"));
    std::string error;
    // The path goes through LibraryPathForCore, so the non-ASCII path is used both by the core
    // writer and later by the application.
    QVERIFY2(qelmor::WriteLibraryFile(LibraryPathForCore(path), OneModule(),
                                      qelmor::StringForm::Wide, error),
             error.c_str());

    // CapturedMessages is created before start-up so that any box raised while loading is
    // recorded.
    CapturedMessages messages;
    auto* app = qobject_cast<Application*>(qApp);
    QVERIFY(app->InitInstance(false, path));
    QVERIFY(messages.shown.empty());
    LibraryDocument& doc = *app->Document();
    // The header and the single top-level item together show that the file was read, not only
    // found.
    QVERIFY(doc.loaded);
    QCOMPARE(doc.header, std::u16string(u"start"));
    QTreeWidget& tree = app->Window()->TreeView();
    QCOMPARE(tree.topLevelItemCount(), 1);
    QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("模块"));
  }

 private:
  // Holds the library folder and is removed together with the test object.
  QTemporaryDir dir;
};

int main(int argc, char* argv[]) {
  QTemporaryDir settings;
  // Both native and INI user settings go to a temporary folder before the Application exists, so
  // the run neither reads nor changes the user's real settings.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  Application app(argc, argv);
  OpenAtStartTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "open_at_start_test.moc"
