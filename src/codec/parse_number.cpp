// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/number_text.h"

namespace qelmor {

namespace {
// 0..15 for a hexadecimal digit, -1 for a minus sign, 16 for anything else.
int DigitValue(char16_t c) {
  if (c == u'-') return -1;
  const int value = HexDigitValue(c);
  return value < 0 ? 16 : value;
}

// Right to left, in unsigned arithmetic so that the wrap modulo 2^N is well
// defined for any length of text.
template <typename Unsigned>
Unsigned Parse(const std::u16string& text, int radix, bool& ok, bool space_ends) {
  Unsigned result = 0;
  Unsigned weight = 1;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    if (space_ends && *it == u' ') {
      ok = true;
      return result;
    }
    const int value = DigitValue(*it);
    if (value >= radix) {
      ok = false;
      return 0;
    }
    if (value == -1) {
      result = Unsigned{0} - result;
    } else {
      ok = true;
      result += weight * static_cast<Unsigned>(value);
      weight *= static_cast<Unsigned>(radix);
    }
  }
  return result;
}
}  // namespace

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

int32_t ParseNumber(const std::u16string& text, int radix, bool& ok) {
  return static_cast<int32_t>(Parse<uint32_t>(text, radix, ok, false));
}

uint64_t ParseNumber64(const std::u16string& text, int radix, bool& ok) {
  return Parse<uint64_t>(text, radix, ok, false);
}

int32_t ParseField(const std::u16string& text, int radix, bool& ok) {
  return static_cast<int32_t>(Parse<uint32_t>(text, radix, ok, true));
}

}  // namespace qelmor
