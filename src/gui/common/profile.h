// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's settings of the program (the registry key on Windows, a file
// elsewhere).

#include <QSettings>

namespace qelmor::gui {

QSettings ApplicationProfile();

}  // namespace qelmor::gui
