// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include "app/demo_mode.h"
#include "gui/common/after_first_paint.h"
#include "gui/common/svg_icon.h"
#include "gui/library/library_document.h"
#include "gui/shell/main_window.h"

namespace qelmor::app {

using gui::LibraryDocument;
using gui::MainWindow;

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // The settings live under this organisation and application name (the
  // registry key on Windows, ~/.config elsewhere).
  setOrganizationName(QStringLiteral("应用程序向导生成的本地应用程序"));
  setApplicationName(QStringLiteral("qelmor"));
  setApplicationVersion(QStringLiteral(QELMOR_VERSION));
  setDesktopFileName(QStringLiteral("qelmor"));
}

Application::~Application() = default;

bool Application::InitInstance(bool demo, const QString& library) {
  if (demo) demo_mode = std::make_unique<DemoMode>();
  doc = std::make_unique<LibraryDocument>();
  window = std::make_unique<MainWindow>(*doc, app_look);
  if (demo_mode) demo_mode->Attach(*window);
  // The window manager takes the icon at each of its sizes: drawn once the
  // window is on the screen, they do not hold it back.
  gui::RunAfterFirstPaint(window.get(), [] {
    setWindowIcon(
        gui::SvgStripIcon(QStringLiteral(":/qelmor/qelmor.svg"), 0, 1,
                          {QSize(16, 16), QSize(32, 32), QSize(64, 64), QSize(128, 128)}));
  });
  window->show();
  // A library that cannot be read says so in its message box over the
  // window, and the program runs on without it.
  // A workspace (.json) opens in the register table instead.
  if (library.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)) {
    window->OpenWorkspaceFile(library);
  } else if (!library.isEmpty()) {
    doc->LoadLibraryFile(library);
  }
  return true;
}

}  // namespace qelmor::app
