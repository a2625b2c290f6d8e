// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/shell/window_geometry_setting.h"

#include <QWidget>

#include "gui/common/profile.h"

namespace qelmor::gui {
namespace {

// One key shared by the store and the restore, so both touch the same settings entry; the string
// is built once, on first use.
const QString& Key() {
  static const QString key = QStringLiteral("Workspace/WindowGeometry");
  return key;
}

}  // namespace

bool RestoreWindowGeometry(QWidget& window) {
  const QByteArray kept = ApplicationProfile().value(Key()).toByteArray();
  // An empty value means nothing was stored yet and is never handed to restoreGeometry.
  return !kept.isEmpty() && window.restoreGeometry(kept);
}

void StoreWindowGeometry(const QWidget& window) {
  ApplicationProfile().setValue(Key(), window.saveGeometry());
}

}  // namespace qelmor::gui
