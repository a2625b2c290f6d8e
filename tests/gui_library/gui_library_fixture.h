// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A document with the three views attached, as the main window builds it,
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
#include "gui/consoles/character_console_view.h"
#include "gui/consoles/modbus_console_view.h"
#include "gui/library/library_document.h"
#include "gui/library/library_tree_view.h"
#include "library/library_writer.h"
#include "consoles/port_session.h"

struct LibraryWindow {
  LibraryWindow() : tree(doc), char_view(session), modbus_view(session) {
    doc.AddView(&tree);
    doc.AddView(&char_view);
    doc.AddView(&modbus_view);
    doc.SetFrame(&main_window, [this] { return static_cast<qelmor::ConsoleProtocol>(protocol); });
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
  // Nothing opens here: the session hands nothing back.
  qelmor::PortSession session{[](std::function<void()>) {}, {}};
  qelmor::gui::LibraryDocument doc;
  qelmor::gui::LibraryTreeView tree;
  qelmor::gui::CharacterConsoleView char_view;
  qelmor::gui::ModbusConsoleView modbus_view;
  int protocol = 1;
  QTemporaryDir folder;
  QString chosen;
  QString initial_folder;
  int chooser_calls = 0;
  CapturedMessages captured;
  std::vector<qelmor::gui::Message>& messages = captured.shown;
};

inline qelmor::LibraryRecord Record(int id, int protocol, int level, int parent,
                                    const std::u16string& label) {
  qelmor::LibraryRecord r;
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
