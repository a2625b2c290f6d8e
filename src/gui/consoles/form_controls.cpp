#include "gui/consoles/form_controls.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "consoles/console_messages.h"
#include "gui/common/message_box.h"

namespace qelmor::gui {

void Identify(QWidget* control, int id, const QString& accessible_name) {
  control->setObjectName(QString::number(id));
  control->setAccessibleName(accessible_name);
}

void SetUpPeriodEdit(QLineEdit* edit) {
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  edit->setText(QStringLiteral("1000"));
}

void ShowHint(QWidget* owner, std::u16string_view text) {
  Message message;
  message.text = ToQString(text);
  message.caption = ToQString(kHintCaption);
  message.icon = MessageIcon::Information;
  ShowMessage(owner, message);
}

}  // namespace qelmor::gui
