// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every message the window shows goes through here: a modal box with one OK
// button. Tests install an interceptor so a box never blocks them.

#include <QString>

#include <functional>

class QWidget;

namespace qelmor::gui {

enum class MessageIcon { kNone, kInformation, kWarning };

struct Message {
  QString text;
  QString caption;
  MessageIcon icon = MessageIcon::kInformation;
  QString informative;  // extra detail under the text, may be empty
};

// A hint: caption "提示/Hint", information icon.
Message HintMessage(const QString& text);

// The poll count of a character exchange (read timing's "显示 i"): the
// digits, caption "提示", owned by no window since any owner's exchange shows it.
void ShowPollCount(int polls);

// Shows the box modally, owned by `owner` (may be null), and returns when the
// user closes it.
void ShowMessage(QWidget* owner, const Message& message);

// While set, ShowMessage hands the message to the interceptor and shows
// nothing. Pass an empty function to show boxes again.
using MessageInterceptor = std::function<void(const Message&)>;
void SetMessageInterceptor(MessageInterceptor interceptor);

}  // namespace qelmor::gui
