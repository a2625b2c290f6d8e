// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recently used ports, kept in the user's settings, most recent first.

#include <QStringList>

class QComboBox;

namespace qelmor::gui {

QStringList ReadRecentPorts();
// Puts `port` first (see qelmor::RememberPort) and stores the list.
QStringList RememberRecentPort(const QString& port);
// Greys the combo box's entry `index`, a recent port whose device `path` is
// not there now, and says so in its tooltip; it can still be chosen.
void MarkMissingPort(QComboBox* combo, int index, const QString& path);

}  // namespace qelmor::gui
