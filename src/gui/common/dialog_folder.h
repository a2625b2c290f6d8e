// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a save dialog starts when it has nothing better: never the working
// folder, which for a program started from its shortcut is the install folder.

#include <QString>

namespace qelmor::gui {

// `chosen_before` when the user chose a file there before, else the user's
// documents folder (the home folder when there is none).
QString DialogStartPath(const QString& chosen_before);

}  // namespace qelmor::gui
