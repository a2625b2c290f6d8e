// SPDX-License-Identifier: GPL-3.0-or-later
#include <locale.h>

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "codec/atof_classic.h"

namespace qelmor {

double AtofClassic(const std::string& text) {
  // The MinGW runtime (msvcrt.dll) reads neither hexadecimal nor inf and nan,
  // so the number is read by std::from_chars, which needs no locale either.
  size_t at = text.find_first_not_of(" \t\n\v\f\r");
  if (at == std::string::npos) return 0.0;
  const bool negative = text[at] == '-';
  if (text[at] == '+' || text[at] == '-') ++at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) return 0.0;
  const char* first = text.data() + at;
  const char* last = text.data() + text.size();
  auto format = std::chars_format::general;
  if (last - first >= 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    first += 2;
    format = std::chars_format::hex;
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(first, last, value, format);
  if (error == std::errc::result_out_of_range) {
    if (format == std::chars_format::general) {
      // The runtime gives HUGE_VAL or 0 for a decimal out of range.
      static const _locale_t c_locale = _create_locale(LC_ALL, "C");
      value = _strtod_l(std::string(first, end).c_str(), nullptr, c_locale);
    } else {
      // Out of range in hexadecimal: too small with a negative exponent.
      const std::string_view read(first, static_cast<size_t>(end - first));
      const size_t p = read.find_first_of("pP");
      value =
          p != std::string_view::npos && p + 1 < read.size() && read[p + 1] == '-' ? 0.0 : HUGE_VAL;
    }
  } else if (error != std::errc()) {
    // No number, +0; but "0x" without digits is the number 0, signed.
    if (format == std::chars_format::general) return 0.0;
    value = 0.0;
  }
  return negative ? -value : value;
}

}  // namespace qelmor
