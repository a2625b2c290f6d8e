// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/shell/fast_read_settings.h"

#include <QString>

#include "gui/common/profile.h"

namespace qelmor::gui {
namespace {

const QString kFastReadKey = QStringLiteral("Settings/FastRead");
const QString kResponseTimeoutKey = QStringLiteral("Settings/ResponseTimeout");

}  // namespace

void LoadFastRead(PortSession& session) {
  PortSession::Timing timing = session.timing();
  const QSettings profile = ApplicationProfile();
  bool ok = false;
  const int on = profile.value(kFastReadKey).toInt(&ok);
  // A value that does not convert leaves ok false and the session's value in place; any nonzero
  // number counts as on.
  if (ok) timing.fast_read = on != 0;
  const int timeout = profile.value(kResponseTimeoutKey).toInt(&ok);
  // The range is inclusive; an out-of-range stored value is ignored rather than clamped.
  if (ok && timeout >= kResponseTimeoutRange.min && timeout <= kResponseTimeoutRange.max) {
    timing.read.response_timeout_ms = timeout;
  }
  // Writes the whole timing back, with every other field as the session had it.
  session.set_timing(timing);
}

void StoreFastRead(const PortSession::Timing& timing) {
  QSettings profile = ApplicationProfile();
  // Plain numbers: a DWORD in the registry.
  profile.setValue(kFastReadKey, timing.fast_read ? 1 : 0);
  // Stored without a range check; LoadFastRead filters it on the next run.
  profile.setValue(kResponseTimeoutKey, timing.read.response_timeout_ms);
}

}  // namespace qelmor::gui
