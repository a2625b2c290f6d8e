// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recently used ports, kept in the user's settings, most recent first.

#include <QStringList>

namespace qelmor::gui {

QStringList ReadRecentPorts();
// Puts `port` first (see qelmor::RememberPort) and stores the list.
QStringList RememberRecentPort(const QString& port);

}  // namespace qelmor::gui
