/*
 * Builds a Modbus request into the command edit through the port class's static BuildRequest, and
 * picks the reply format in the combo box. Nothing here sends anything or touches the port's
 * state, and the response edit is emptied so no old reply sits beside the new request.
 */
#include "gui/consoles/my02_view.h"

#include <QComboBox>
#include <QPlainTextEdit>

#include "serial/com_port.h"

Cmy02View::Cmy02View(qelmor::CComPort& port, QWidget* parent)
    : QWidget(parent),
      port(port),
      command_edit(new QPlainTextEdit(this)),
      response_edit(new QPlainTextEdit(this)),
      format_list(new QComboBox(this)) {
  command_edit->setObjectName(QStringLiteral("1013"));
  response_edit->setObjectName(QStringLiteral("1025"));
  format_list->setObjectName(QStringLiteral("1030"));
}

void Cmy02View::ShowRequest(int slave, int function, int address, int quantity,
                            const std::u16string& data, const std::u16string& radix) {
  std::u16string request;
  qelmor::CComPort::BuildRequest(request, slave, function, address, quantity, data, radix);
  command_edit->setPlainText(QString::fromStdU16String(request));
  response_edit->clear();
}

void Cmy02View::SetReplyFormat(int index) {
  // With three formats, index 2 is kept while index 3 or more becomes -1, which leaves no item
  // selected.
  format_list->setCurrentIndex(index < format_list->count() ? index : -1);
}
