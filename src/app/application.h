// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object: lives for the process, holds the current look and
// starts the document and the main window.

#include <QApplication>
#include <QString>

#include <memory>

namespace qelmor::gui {
class LibraryDocument;
class MainWindow;
}
namespace qelmor::app {

class DemoMode;

class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);
  ~Application() override;

  // Creates the document, then the main window, and shows it. With `demo`
  // the port list also offers a simulated line of devices; a `library` path
  // is loaded into the tree once the window shows. False when the program
  // cannot start.
  bool InitInstance(bool demo, const QString& library = {});

  gui::MainWindow* Window() const { return window.get(); }
  gui::LibraryDocument* Document() const { return doc.get(); }

  // Id of the look in force (205 to 219, or whatever was stored).
  unsigned app_look = 0;

 private:
  // Destroyed in reverse: the window before the document, both before the
  // simulated line the port may still hold open.
  std::unique_ptr<DemoMode> demo_mode;
  std::unique_ptr<gui::LibraryDocument> doc;
  std::unique_ptr<gui::MainWindow> window;
};

}  // namespace qelmor::app
