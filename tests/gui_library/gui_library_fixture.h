#pragma once
// A document with the three views attached, as the main frame builds it,
// libraries written to a temporary folder, messages caught instead of shown,
// and a way to answer a modal dialog from inside its own event loop.

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "captured_messages.h"
#include "gui/common/message_box.h"
#include "gui/consoles/my01_view.h"
#include "gui/consoles/my02_view.h"
#include "gui/library/my01_tree_view.h"
#include "gui/library/qelmor_doc.h"
#include "library/library_writer.h"
#include "serial/com_port.h"

struct LibraryWindow {
  LibraryWindow() : tree(doc), char_view(port), modbus_view(port) {
    doc.AddView(&tree);
    doc.AddView(&char_view);
    doc.AddView(&modbus_view);
    doc.SetFrame(&main_window, [this] { return protocol; });
    doc.SetFileChooser([this](QWidget*, const QString& folder) {
      ++chooser_calls;
      initial_folder = folder;
      return chosen;
    });
  }

  // Writes `library` as `name` in the temporary folder and makes it the
  // file the next load chooses.
  QString Offer(const qelmor::LibraryFile& library, const QString& name = "test.cfl") {
    chosen = folder.filePath(name);
    std::string error;
    qelmor::WriteLibraryFile(chosen.toStdString(), library, qelmor::StringForm::Wide, error);
    return chosen;
  }

  QWidget main_window;
  qelmor::CComPort port;
  CqelmorDoc doc;
  Cmy01TreeView tree;
  Cmy01View char_view;
  Cmy02View modbus_view;
  int protocol = 1;
  QTemporaryDir folder;
  QString chosen;
  QString initial_folder;
  int chooser_calls = 0;
  CapturedMessages captured;
  std::vector<qelmor::gui::Message>& messages = captured.shown;
};

inline qelmor::myAllpack Record(int id, int protocol, int level, int parent,
                                const std::u16string& label) {
  qelmor::myAllpack r;
  r.id = id;
  r.protocol = protocol;
  r.level = level;
  r.parent = parent;
  r.label = label;
  return r;
}

// Calls `answer` with the modal dialog as soon as it runs, from inside its
// event loop, and closes it if the answer did not. Gives up after about five
// seconds, so a test can fail but not hang.
inline void WhenModal(std::function<void(QDialog*)> answer) {
  auto tries = std::make_shared<int>(0);
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, answer] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog && dialog->isVisible()) {
      timer->deleteLater();
      timer->stop();
      answer(dialog);
      // An answer cut short by a failed check leaves the dialog open.
      if (dialog->isVisible()) dialog->reject();
    } else if (++*tries > 500) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
}
