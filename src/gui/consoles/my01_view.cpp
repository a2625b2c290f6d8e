/*
 * Holds the character-protocol console's command and response edits as children of the view, and
 * puts a library command into one while emptying the other.
 */
#include "gui/consoles/my01_view.h"

#include <QLineEdit>

#include "serial/com_port.h"

Cmy01View::Cmy01View(qelmor::CComPort& port, QWidget* parent)
    : QWidget(parent),
      port(port),
      command_edit(new QLineEdit(this)),
      response_edit(new QLineEdit(this)) {
  command_edit->setObjectName(QStringLiteral("1000"));
  response_edit->setObjectName(QStringLiteral("1002"));
}

void Cmy01View::ShowCommand(const std::u16string& command) {
  command_edit->setText(QString::fromStdU16String(command));
  response_edit->clear();
}
