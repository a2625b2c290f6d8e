// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/port_gap.h"

#include <cstdio>

#include "codec/utf8.h"

namespace qelmor {

std::u16string PortGoneNote() {
  return u"串口已断开，等待重连/The port has gone; waiting for it to come back";
}

std::u16string PortBackNote(std::chrono::milliseconds gap) {
  // Tenths of a second, rounded, so a gap reads the same in both languages.
  const long long tenths = (gap.count() < 0 ? 0 : gap.count() + 50) / 100;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%lld.%lld", tenths / 10, tenths % 10);
  const std::u16string shown = FromUtf8(seconds);
  return u"串口已重连，中断 " + shown + u" 秒/The port is back after a gap of " + shown + u" s";
}

}  // namespace qelmor
