// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/typed_number.h"

#include <limits>

#include "codec/number_text.h"

namespace qelmor {
namespace {

// Only space and tab count as blanks, so a newline inside the text is not trimmed and makes the
// text kNotANumber.
bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A digit that is not below the radix is refused like any other character: 'A' in radix 10 gives
// -1.
int DigitValue(char16_t c, int radix) {
  const int digit = HexDigitValue(c);
  return digit >= 0 && digit < radix ? digit : -1;
}

// Reads the digits into `magnitude`; false on a non-digit. A magnitude past
// `limit` stops growing and is reported through `over`.
bool ReadDigits(std::u16string_view digits, int radix, uint64_t limit, uint64_t& magnitude,
                bool& over) {
  magnitude = 0;
  over = false;
  for (char16_t c : digits) {
    const int digit = DigitValue(c, radix);
    if (digit < 0) return false;
    // Once over the limit, the loop still checks the remaining characters, so
    // "99999999999999999999x" is kNotANumber rather than kOutOfRange.
    if (over) continue;
    // This tests magnitude * radix + digit > limit without overflowing. With limit 255, radix 16
    // and digit 15, (255 - 15) / 16 = 15: a magnitude of 15 may still grow to 255, and a magnitude
    // of 16 may not.
    if (magnitude > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(radix)) {
      over = true;
      continue;
    }
    magnitude = magnitude * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
  }
  return true;
}

}  // namespace

TypedNumber ParseTypedNumber(std::u16string_view text, int radix, int64_t min, int64_t max) {
  text = Trimmed(text);
  if (text.empty()) return {0, TypedNumberProblem::kEmpty};
  bool negative = false;
  // A sign is taken only in radix 10. In radix 16, '-' or '+' reaches ReadDigits, which refuses it
  // as kNotANumber.
  if (radix == 10 && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
    if (text.empty()) return {0, TypedNumberProblem::kNotANumber};
  }
  uint64_t magnitude = 0;
  bool over = false;
  if (!ReadDigits(text, radix, std::numeric_limits<uint64_t>::max(), magnitude, over)) {
    return {0, TypedNumberProblem::kNotANumber};
  }
  constexpr uint64_t kMinMagnitude = uint64_t{1} << 63;
  // A negative value may reach 2^63, the magnitude of INT64_MIN; a positive one stops at 2^63 - 1.
  if (over || magnitude > (negative ? kMinMagnitude : kMinMagnitude - 1)) {
    return {0, TypedNumberProblem::kOutOfRange};
  }
  const int64_t value =
      negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  // The caller's range is checked only after the sign is applied, so "-0" and "+0" both give 0.
  if (value < min || value > max) return {0, TypedNumberProblem::kOutOfRange};
  return {value, TypedNumberProblem::kNone};
}

TypedUnsigned ParseTypedUnsigned(std::u16string_view text, int radix, uint64_t max) {
  text = Trimmed(text);
  if (text.empty()) return {0, TypedNumberProblem::kEmpty};
  uint64_t magnitude = 0;
  bool over = false;
  if (!ReadDigits(text, radix, std::numeric_limits<uint64_t>::max(), magnitude, over)) {
    return {0, TypedNumberProblem::kNotANumber};
  }
  // No sign is read here, so a leading '+' or '-' is kNotANumber.
  if (over || magnitude > max) return {0, TypedNumberProblem::kOutOfRange};
  return {magnitude, TypedNumberProblem::kNone};
}

std::u16string RangeText(int64_t min, int64_t max, int radix, int width) {
  const auto format = [&](int64_t value) {
    std::u16string digits;
    const bool negative = value < 0;
    // The magnitude is negated as unsigned, so INT64_MIN formats without overflow.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
      // The digit table covers radixes up to 16 only.
      digits.insert(digits.begin(), u"0123456789ABCDEF"[magnitude % static_cast<uint64_t>(radix)]);
      magnitude /= static_cast<uint64_t>(radix);
    } while (magnitude != 0);
    while (static_cast<int>(digits.size()) < width) digits.insert(digits.begin(), u'0');
    if (negative) digits.insert(digits.begin(), u'-');
    return digits;
  };
  return format(min) + u"–" + format(max);
}

}  // namespace qelmor
