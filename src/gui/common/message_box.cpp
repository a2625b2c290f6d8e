// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/common/message_box.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "consoles/console_messages.h"

namespace qelmor::gui {

namespace {
// Room the title bar takes beside the caption: the icon and the close button.
constexpr int kTitleBarButtons = 120;

MessageInterceptor& Interceptor() {
  static MessageInterceptor interceptor;
  return interceptor;
}

QMessageBox::Icon ToQt(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kInformation:
      return QMessageBox::Information;
    case MessageIcon::kWarning:
      return QMessageBox::Warning;
    case MessageIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}
}  // namespace

Message HintMessage(const QString& text) {
  return Message{text, QString::fromUtf16(kHintCaption), MessageIcon::kInformation, {}};
}

void ShowMessage(QWidget* owner, const Message& message) {
  if (Interceptor()) {
    Interceptor()(message);
    return;
  }
  QMessageBox box(ToQt(message.icon), message.caption, message.text, QMessageBox::Ok, owner);
  box.setInformativeText(message.informative);
  box.setAccessibleName(message.caption);
  // A short text would make a box too narrow for its caption in the title bar.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const int title = box.fontMetrics().horizontalAdvance(message.caption) + kTitleBarButtons;
    grid->addItem(new QSpacerItem(title, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  box.exec();
}

void ShowPollCount(int polls) {
  ShowMessage(
      nullptr,
      Message{QString::number(polls), QStringLiteral("提示"), MessageIcon::kInformation, {}});
}

void SetMessageInterceptor(MessageInterceptor interceptor) {
  Interceptor() = std::move(interceptor);
}

}  // namespace qelmor::gui
