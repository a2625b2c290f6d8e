// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Modbus console: binds the form of template 311 and timer 11 to the
// core console, which holds every rule.

#include <QWidget>

#include <string>

#include "consoles/modbus_console.h"
#include "gui/consoles/console_binding.h"

namespace qelmor {
class PortSession;
}

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace qelmor::gui {

class ModbusConsoleView : public QWidget {
  Q_OBJECT

 public:
  // Builds the form and runs its initial update.
  // Its exchanges run through `session`, on the session's port.
  explicit ModbusConsoleView(qelmor::PortSession& session, QWidget* parent = nullptr);

  // Builds a request for the library tree into the command edit and empties
  // the response; sends nothing and leaves the record alone. A request the
  // protocol does not allow leaves the command edit empty and says why.
  void ShowRequest(int slave, int function, int address, int quantity, const std::u16string& data,
                   const std::u16string& radix);
  // Selects a reply format; an index outside the list leaves none selected.
  void SetReplyFormat(int index);
  // Send, the loop and the record of the form.
  ConsoleBinding& Binding() const { return *binding; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Enter in the command edit sends; Shift+Enter still breaks the line.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void InitialUpdate();
  // Sizes the edits to the view and moves the button column after the
  // command edit's right edge.
  void LayOut();

  qelmor::ModbusConsole console;
  QScrollArea* scroll;
  QWidget* form;
  QLabel* command_label;
  QPlainTextEdit* command_edit;
  QPushButton* send_button;
  QPushButton* clear_button;
  QPushButton* continue_button;
  QPushButton* stop_button;
  QLineEdit* period_edit;
  QGroupBox* period_group;
  QLabel* unit_label;
  QPlainTextEdit* record_edit;
  QLabel* record_label;
  QLabel* response_label;
  QPlainTextEdit* response_edit;
  QComboBox* format_list;
  ConsoleBinding* binding = nullptr;
};

}  // namespace qelmor::gui
