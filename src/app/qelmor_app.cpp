/*
 * Sets up the application's name, version, desktop file name and icon. InitInstance then builds
 * the optional demo line, the document and the main frame in that order, and shows the frame.
 */
#include "app/qelmor_app.h"

#include <QIcon>

#include "app/demo_mode.h"
#include "gui/library/qelmor_doc.h"
#include "gui/shell/main_frame.h"

CqelmorApp::CqelmorApp(int& argc, char** argv) : QApplication(argc, argv) {
  // The settings live under this organisation and application name (the
  // registry key on Windows, ~/.config elsewhere).
  setOrganizationName(QStringLiteral("应用程序向导生成的本地应用程序"));
  setApplicationName(QStringLiteral("qelmor"));
  setApplicationVersion(QStringLiteral(QELMOR_VERSION));
  setDesktopFileName(QStringLiteral("qelmor"));
  setWindowIcon(QIcon(QStringLiteral(":/qelmor/qelmor.svg")));
}

CqelmorApp::~CqelmorApp() = default;

// The frame is built from the document, so the document comes first; the demo line attaches to the
// finished frame.
bool CqelmorApp::InitInstance(bool demo) {
  if (demo) demo_mode = std::make_unique<qelmor::app::DemoMode>();
  doc = std::make_unique<CqelmorDoc>();
  frame = std::make_unique<CMainFrame>(*doc, app_look);
  if (demo_mode) demo_mode->Attach(*frame);
  frame->show();
  return true;
}
