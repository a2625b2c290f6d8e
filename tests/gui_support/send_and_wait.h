// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared by the widget tests: an exchange runs on the port's worker, so a
// test that clicks Send waits until the outcome has been applied, that is
// until the button no longer says that it is busy.

#include <QAbstractButton>
#include <QTest>

#include "gui/consoles/console_binding.h"

// Waits until an exchange already started (by Enter, say) has been applied.
inline bool WaitUntilSent(QAbstractButton* send, int timeout_ms = 15000) {
  return QTest::qWaitFor([send] { return send->text() != qelmor::gui::SendBusyText(); },
                         timeout_ms);
}

inline bool SendAndWait(QAbstractButton* send, int timeout_ms = 15000) {
  send->click();
  return WaitUntilSent(send, timeout_ms);
}
