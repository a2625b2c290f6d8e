// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/shell/reconnect_setting.h"

#include "gui/common/profile.h"

namespace qelmor::gui {
namespace {

const QString& Key() {
  static const QString key = QStringLiteral("Ports/Reconnect");
  return key;
}

}  // namespace

bool ReadReconnect() {
  return ApplicationProfile().value(Key(), false).toBool();
}

void StoreReconnect(bool on) {
  ApplicationProfile().setValue(Key(), on);
}

}  // namespace qelmor::gui
