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
  QSettings profile = ApplicationProfile();
  // The window applies the stored switch at every start: no rewrite of an
  // unchanged file.
  const QVariant stored = profile.value(Key());
  if (stored.isValid() && stored.toBool() == on) return;
  profile.setValue(Key(), on);
}

}  // namespace qelmor::gui
