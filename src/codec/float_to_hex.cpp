#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <locale.h>
#else
#include <locale.h>
#include <stdlib.h>
#endif

#include "codec/number_text.h"

namespace qelmor {

namespace {
// atof in the classic "C" locale whatever locale the process runs in, so the
// decimal point is always '.'. Like atof it skips leading blanks, reads the
// longest prefix that is a number (decimal with optional point and exponent,
// and, as C's strtod, also hexadecimal "0x1.8p3", "inf", "infinity", "nan"),
// gives 0 when there is none, and gives an infinity of the number's sign when
// the value is too large.
double AtofClassic(const std::string& text) {
#if defined(_WIN32)
  static const _locale_t c_locale = _create_locale(LC_ALL, "C");
  return _strtod_l(text.c_str(), nullptr, c_locale);
#else
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text.c_str(), nullptr, c_locale);
#endif
}

// The characters that atof could read: a non-ASCII character (or a NUL)
// cannot be part of a number or of the leading blanks, so the text ends there.
std::string NumberCandidate(const std::u16string& text) {
  std::string narrow;
  for (char16_t c : text) {
    if (c == 0 || c >= 0x80) break;
    narrow += static_cast<char>(c);
  }
  return narrow;
}
}  // namespace

std::u16string FloatToHex(const std::u16string& text) {
  const auto single = static_cast<float>(AtofClassic(NumberCandidate(text)));
  return UInt32ToHex(std::bit_cast<uint32_t>(single));
}

}  // namespace qelmor
