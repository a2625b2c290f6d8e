// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/shell/fast_read_settings.h"

#include <QString>

#include "gui/common/profile.h"

namespace qelmor::gui {
namespace {

const QString kFastReadKey = QStringLiteral("Settings/FastRead");
const QString kResponseTimeoutKey = QStringLiteral("Settings/ResponseTimeout");

}  // namespace

void LoadFastRead(SerialPort& port) {
  const QSettings profile = ApplicationProfile();
  bool ok = false;
  const int on = profile.value(kFastReadKey).toInt(&ok);
  if (ok) port.fast_read = on != 0;
  const int timeout = profile.value(kResponseTimeoutKey).toInt(&ok);
  if (ok && timeout >= kResponseTimeoutRange.min && timeout <= kResponseTimeoutRange.max) {
    port.response_timeout_ms = timeout;
  }
}

void StoreFastRead(const SerialPort& port) {
  QSettings profile = ApplicationProfile();
  // Plain numbers: a DWORD in the registry.
  profile.setValue(kFastReadKey, port.fast_read ? 1 : 0);
  profile.setValue(kResponseTimeoutKey, port.response_timeout_ms.load());
}

}  // namespace qelmor::gui
