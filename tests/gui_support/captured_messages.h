// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared by the widget tests: every message box the window would show is
// collected instead, for as long as the capture lives, so a test reads the
// messages and never blocks on a box, and a test cut short by a failed check
// leaves no interceptor behind.

#include <QString>

#include <vector>

#include "gui/common/message_box.h"

class CapturedMessages {
 public:
  CapturedMessages() {
    qelmor::gui::SetMessageInterceptor(
        [this](const qelmor::gui::Message& message) { shown.push_back(message); });
  }
  ~CapturedMessages() { qelmor::gui::SetMessageInterceptor({}); }
  CapturedMessages(const CapturedMessages&) = delete;
  CapturedMessages& operator=(const CapturedMessages&) = delete;

  int Count(const QString& text) const {
    int n = 0;
    for (const auto& m : shown) n += m.text == text ? 1 : 0;
    return n;
  }

  std::vector<qelmor::gui::Message> shown;
};
