// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/typed_float.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace qelmor {
namespace {

bool IsBlank(char16_t c) {
  // Only space and tab are trimmed; any other white space is left in and makes the text fail as a
  // number.
  return c == u' ' || c == u'\t';
}

bool IsDigit(char c, bool hex) {
  return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// Halfway between the largest single-precision number and 2^128: from here on
// the rounding to single precision gives an infinity.
const double kSingleOverflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);

}  // namespace

TypedDouble ParseTypedDouble(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return {0.0, TypedNumberProblem::kEmpty};
  std::string narrow;
  for (char16_t c : text) {
    // NUL and non-ASCII characters cannot belong to a number, and refusing them here keeps the
    // narrowing to char exact.
    if (c == 0 || c >= 0x80) return {0.0, TypedNumberProblem::kNotANumber};
    narrow += static_cast<char>(c);
  }
  size_t at = 0;
  const bool negative = narrow[0] == '-';
  // from_chars takes no '+' and no 0x prefix, so both are skipped here and the sign is applied at
  // the end: "-0x1.8p1" parses "1.8p1" as 3 and returns -3.
  if (narrow[0] == '-' || narrow[0] == '+') at = 1;
  auto format = std::chars_format::general;
  if (narrow.size() - at >= 2 && narrow[at] == '0' &&
      (narrow[at + 1] == 'x' || narrow[at + 1] == 'X')) {
    at += 2;
    format = std::chars_format::hex;
  }
  // from_chars would also take "inf" and "nan", and a second sign.
  const bool hex = format == std::chars_format::hex;
  // The first character left must be a digit, or a point with a digit after it; this refuses
  // "inf", "nan", "+-1", "." and a bare "0x".
  if (at >= narrow.size() ||
      !(IsDigit(narrow[at], hex) ||
        (narrow[at] == '.' && at + 1 < narrow.size() && IsDigit(narrow[at + 1], hex)))) {
    return {0.0, TypedNumberProblem::kNotANumber};
  }
  double value = 0.0;
  const char* last = narrow.data() + narrow.size();
  const auto [end, error] = std::from_chars(narrow.data() + at, last, value, format);
  // Any unread rest refuses the whole text, so "3,14" fails instead of giving 3.
  if (end != last) return {0.0, TypedNumberProblem::kNotANumber};
  // from_chars reports both overflow and underflow this way, so the exponent's sign tells them
  // apart: "1e-400" gives 0, while "1e400" is out of range.
  if (error == std::errc::result_out_of_range) {
    // Beyond double: a huge exponent is out of range, a tiny one is 0.
    const size_t mark = narrow.find_first_of(hex ? "pP" : "eE");
    const bool tiny =
        mark != std::string::npos && mark + 1 < narrow.size() && narrow[mark + 1] == '-';
    if (!tiny) return {0.0, TypedNumberProblem::kOutOfRange};
    value = 0.0;
  } else if (error != std::errc()) {
    return {0.0, TypedNumberProblem::kNotANumber};
  }
  return {negative ? -value : value, TypedNumberProblem::kNone};
}

TypedFloat ParseTypedFloat(std::u16string_view text) {
  const TypedDouble wide = ParseTypedDouble(text);
  if (!wide.ok()) return {0.0F, wide.problem};
  // A value exactly halfway rounds up to 2^128, so the test needs >=: "3.4028235e38" passes and
  // becomes the largest float, while "3.4028236e38" is refused.
  if (std::fabs(wide.value) >= kSingleOverflow) return {0.0F, TypedNumberProblem::kOutOfRange};
  return {static_cast<float>(wide.value), TypedNumberProblem::kNone};
}

std::u16string TypedFloatRange() {
  // A fixed text; its bounds are the largest single-precision magnitude written to eight
  // significant digits.
  return u"-3.4028235E38–3.4028235E38";
}

}  // namespace qelmor
