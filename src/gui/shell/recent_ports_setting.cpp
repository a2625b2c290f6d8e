// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/shell/recent_ports_setting.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPalette>

#include <string>
#include <vector>

#include "gui/common/profile.h"
#include "serial/port_list.h"

namespace qelmor::gui {
namespace {

const QString& Key() {
  static const QString key = QStringLiteral("Ports/Recent");
  return key;
}

}  // namespace

QStringList ReadRecentPorts() {
  // Empty entries are dropped before the list is cut to kRecentPortCount, so a blank never takes a
  // place; a shorter list comes back whole.
  QStringList stored = qelmor::gui::ApplicationProfile().value(Key()).toStringList();
  stored.removeAll(QString());
  return stored.mid(0, static_cast<int>(kRecentPortCount));
}

// The list goes through std::u16string so RememberPort's rules apply, and the result is stored
// whole, so what is returned matches the settings.
QStringList RememberRecentPort(const QString& port) {
  std::vector<std::u16string> recent;
  for (const QString& p : ReadRecentPorts()) recent.push_back(p.toStdU16String());
  QStringList result;
  for (const std::u16string& p : RememberPort(recent, port.toStdU16String())) {
    result << QString::fromStdU16String(p);
  }
  qelmor::gui::ApplicationProfile().setValue(Key(), result);
  return result;
}

void MarkMissingPort(QComboBox* combo, int index, const QString& path) {
  // The application palette's disabled text colour greys the entry; the tooltip shows the path
  // with the platform's separators.
  combo->setItemData(index, QApplication::palette().color(QPalette::Disabled, QPalette::Text),
                     Qt::ForegroundRole);
  combo->setItemData(
      index, QStringLiteral("设备不在/Not present now: %1").arg(QDir::toNativeSeparators(path)),
      Qt::ToolTipRole);
}

}  // namespace qelmor::gui
