// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/char_codes.h"

namespace qelmor {

uint8_t CharToByte(const std::u16string& text, size_t index, bool& ok) {
  if (index < text.size()) {
    const char16_t c = text[index];
    const bool allowed = (c >= 0x20 && c <= 0x25) || (c >= 0x2B && c <= 0x3C) ||
                         (c >= 0x3E && c <= 0x3F) || (c >= 0x41 && c <= 0x5B) || c == 0x5D ||
                         (c >= 0x61 && c <= 0x7D);
    if (allowed) return static_cast<uint8_t>(c);
  }
  ok = false;
  // ok is only ever set false here, so one flag can be checked after converting a whole command.
  return 0x2A;
}

}  // namespace qelmor
