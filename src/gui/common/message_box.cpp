// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/common/message_box.h"

#include <QMessageBox>

#include "consoles/console_messages.h"

namespace qelmor::gui {

namespace {
MessageInterceptor& Interceptor() {
  static MessageInterceptor interceptor;
  return interceptor;
}

QMessageBox::Icon ToQt(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}
}  // namespace

Message HintMessage(const QString& text) {
  return Message{text, QString::fromUtf16(kHintCaption), MessageIcon::Information, {}};
}

void ShowMessage(QWidget* owner, const Message& message) {
  if (Interceptor()) {
    Interceptor()(message);
    return;
  }
  QMessageBox box(ToQt(message.icon), message.caption, message.text, QMessageBox::Ok, owner);
  box.setInformativeText(message.informative);
  box.setAccessibleName(message.caption);
  box.exec();
}

void ShowPollCount(int polls) {
  ShowMessage(
      nullptr,
      Message{QString::number(polls), QStringLiteral("提示"), MessageIcon::Information, {}});
}

void SetMessageInterceptor(MessageInterceptor interceptor) {
  Interceptor() = std::move(interceptor);
}

}  // namespace qelmor::gui
