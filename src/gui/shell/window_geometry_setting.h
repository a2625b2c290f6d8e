// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's place and size, kept in the user's settings from one
// close to the next start.

class QWidget;

namespace qelmor::gui {

// Puts the window where it was closed last; false (and nothing changes) when
// nothing was kept or the kept value is unreadable. A place off every
// screen now is moved onto one.
bool RestoreWindowGeometry(QWidget& window);
void StoreWindowGeometry(const QWidget& window);

}  // namespace qelmor::gui
