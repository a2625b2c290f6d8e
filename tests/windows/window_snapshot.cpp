// SPDX-License-Identifier: GPL-3.0-or-later
// Saves PNGs of the window as it draws on Windows (Wine's qwindows platform),
// for scripts/screenshot --windows: the start with the demo library in the
// tree, the Modbus console, and the Windows 7 look.
//   window_snapshot FOLDER LIBRARY.cfl

#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

#include "app/application.h"
#include "gui/library/library_tree_view.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/main_window.h"

namespace id = qelmor::gui::ribbon_id;
using qelmor::app::Application;
using qelmor::gui::MainWindow;

namespace {

bool Save(MainWindow& window, const QString& folder, const QString& name) {
  QApplication::processEvents();
  const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
  if (window.grab().save(path)) return true;
  std::fprintf(stderr, "window_snapshot: cannot save %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  Application app(argc, argv);
  if (argc != 3) {
    std::fputs("usage: window_snapshot FOLDER LIBRARY.cfl\n", stderr);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  if (!app.InitInstance(false, QString::fromLocal8Bit(argv[2]))) return 1;
  MainWindow& window = *app.Window();
  int failed = 0;
  QTimer::singleShot(500, &app, [&] {
    window.TreeView().expandAll();
    failed += Save(window, folder, QStringLiteral("character-console")) ? 0 : 1;
    window.OnModbusProtocol();
    failed += Save(window, folder, QStringLiteral("modbus-console")) ? 0 : 1;
    window.OnCharProtocol();
    window.ApplyLook(id::kLookWindows7);
    failed += Save(window, folder, QStringLiteral("windows7-look")) ? 0 : 1;
    QApplication::quit();
  });
  Application::exec();
  return failed;
}
