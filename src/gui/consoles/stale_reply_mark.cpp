// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/consoles/stale_reply_mark.h"

#include <QLabel>
#include <QPalette>

namespace qelmor::gui {

StaleReplyMark::StaleReplyMark(QWidget* response_edit)
    : edit(response_edit),
      note(new QLabel(QStringLiteral("无回复/No reply"), edit->parentWidget())) {
  for (QLabel* label : edit->parentWidget()->findChildren<QLabel*>()) {
    if (label->buddy() == edit) caption = label;
  }
  note->setObjectName(QStringLiteral("no_reply"));
  note->setAccessibleName(note->text());
  note->setToolTip(
      QStringLiteral("上一条命令没有回复，显示的是上一次收到的回复/"
                     "The last command got no reply; shown is the last reply that "
                     "came"));
  note->hide();
}

void StaleReplyMark::Set(bool stale) {
  if (stale == is_stale) return;
  is_stale = stale;
  if (stale) {
    // Only the text role is set: the rest follows the look.
    QPalette grey;
    grey.setColor(QPalette::Text, edit->palette().color(QPalette::Disabled, QPalette::Text));
    edit->setPalette(grey);
    edit->setAccessibleDescription(note->toolTip());
    // Placed when shown: the caption has its final width by then.
    if (caption) {
      note->adjustSize();
      note->move(caption->geometry().right() + 12, caption->y());
    }
    note->show();
  } else {
    edit->setPalette(QPalette());
    edit->setAccessibleDescription(QString());
    note->hide();
  }
}

}  // namespace qelmor::gui
