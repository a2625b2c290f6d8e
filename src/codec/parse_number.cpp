#include "codec/number_text.h"

namespace qelmor {

namespace {
// 0..15 for a hexadecimal digit of either case, -1 for a minus sign, 16 for
// anything else.
int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c == u'-') return -1;
  return 16;
}

// Right to left, in unsigned arithmetic so that the wrap modulo 2^32 is well
// defined for any length of text.
int32_t Parse(const std::u16string& text, int radix, bool& ok, bool space_ends) {
  uint32_t result = 0;
  uint32_t weight = 1;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    if (space_ends && *it == u' ') {
      ok = true;
      return static_cast<int32_t>(result);
    }
    const int value = DigitValue(*it);
    if (value >= radix) {
      ok = false;
      return 0;
    }
    if (value == -1) {
      result = 0u - result;
    } else {
      ok = true;
      result += weight * static_cast<uint32_t>(value);
      weight *= static_cast<uint32_t>(radix);
    }
  }
  return static_cast<int32_t>(result);
}
}  // namespace

int32_t ParseNumber(const std::u16string& text, int radix, bool& ok) {
  return Parse(text, radix, ok, false);
}

int32_t ParseField(const std::u16string& text, int radix, bool& ok) {
  return Parse(text, radix, ok, true);
}

}  // namespace qelmor
