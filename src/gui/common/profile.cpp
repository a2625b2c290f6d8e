// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/common/profile.h"

#include <QString>

namespace qelmor::gui {

QSettings ApplicationProfile() {
  // The same organisation and application names on every call select the same store.
  return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                   QStringLiteral("应用程序向导生成的本地应用程序"), QStringLiteral("qelmor"));
}

}  // namespace qelmor::gui
