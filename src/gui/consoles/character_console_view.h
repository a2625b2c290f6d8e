// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The character-protocol console: binds the form of template 310 and timer
// 10 to the core console, which holds every rule.

#include <QWidget>

#include <string>

#include "consoles/character_console.h"
#include "gui/consoles/console_binding.h"

namespace qelmor {
class PortSession;
}

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace qelmor::gui {

class CharacterConsoleView : public QWidget {
  Q_OBJECT

 public:
  // Builds the form and runs its initial update.
  // Its exchanges run through `session`, on the session's port.
  explicit CharacterConsoleView(qelmor::PortSession& session, QWidget* parent = nullptr);

  // Puts a library command into the command edit and empties the response;
  // sends nothing and leaves the record alone.
  void ShowCommand(const std::u16string& command);
  // Send, the loop and the record of the form.
  ConsoleBinding& Binding() const { return *binding; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void InitialUpdate();
  // The edits follow the visible area (the client area without scroll bars).
  void SizeEdits();

  qelmor::CharacterConsole console;
  QScrollArea* scroll;
  QWidget* form;
  QLabel* command_label;
  QLineEdit* command_edit;
  QLabel* response_label;
  QLineEdit* response_edit;
  QPlainTextEdit* record_edit;
  QPushButton* send_button;
  QPushButton* clear_button;
  QPushButton* continue_button;
  QPushButton* stop_button;
  QLabel* record_label;
  QLineEdit* period_edit;
  QGroupBox* period_group;
  QLabel* unit_label;
  ConsoleBinding* binding = nullptr;
};

}  // namespace qelmor::gui
