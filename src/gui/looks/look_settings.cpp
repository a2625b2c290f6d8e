// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSettings>
#include <QString>

#include "gui/common/profile.h"
#include "gui/looks/look.h"

namespace qelmor::gui {

namespace {

constexpr unsigned kDefaultLook = 210;  // Visual Studio 2008

const QString& LookKey() {
  static const QString key = QStringLiteral("Workspace/ApplicationLook");
  return key;
}

}  // namespace

unsigned ReadStoredLook() {
  const QVariant stored = ApplicationProfile().value(LookKey());
  bool ok = false;
  // A 32-bit value: the registry keeps it as a DWORD, which may read back
  // signed; the cast keeps its bits.
  const qlonglong value = stored.toLongLong(&ok);
  if (!stored.isValid() || !ok) return kDefaultLook;
  return static_cast<unsigned>(value);
}

void WriteStoredLook(unsigned look_id) {
  // As a signed 32-bit integer, which every settings back-end stores as a
  // plain number (a DWORD in the registry).
  QSettings profile = ApplicationProfile();
  const QVariant stored = profile.value(LookKey());
  bool ok = false;
  // Every start applies the stored look: no rewrite of an unchanged file.
  if (stored.isValid() && stored.toLongLong(&ok) == static_cast<int>(look_id) && ok) return;
  profile.setValue(LookKey(), static_cast<int>(look_id));
}

}  // namespace qelmor::gui
