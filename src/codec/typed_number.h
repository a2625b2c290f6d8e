// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A number as a user types it, read whole: every character must be a digit
// of the radix, and the value must lie in its range. Nothing is cut, wrapped
// or clamped, so a value the device was not meant to get is never built.

#include <cstdint>
#include <string>
#include <string_view>

namespace qelmor {

enum class TypedNumberProblem {
  kNone,
  kEmpty,       // nothing but blanks
  kNotANumber,  // a character that is not a digit of the radix (or a misplaced sign)
  kOutOfRange,  // digits only, but outside [min, max]
};

struct TypedNumber {
  int64_t value = 0;  // meaningful only when problem is kNone
  TypedNumberProblem problem = TypedNumberProblem::kNone;
  bool ok() const { return problem == TypedNumberProblem::kNone; }
};

// Blanks around the text are ignored; radix 10 takes one leading '-' or '+',
// radix 16 takes no sign and no "0x". min <= max.
TypedNumber ParseTypedNumber(std::u16string_view text, int radix, int64_t min, int64_t max);

struct TypedUnsigned {
  uint64_t value = 0;
  TypedNumberProblem problem = TypedNumberProblem::kNone;
  bool ok() const { return problem == TypedNumberProblem::kNone; }
};

// The same for the full unsigned 64-bit range (no sign accepted).
TypedUnsigned ParseTypedUnsigned(std::u16string_view text, int radix, uint64_t max);

// "00–FF" (radix 16, zero-padded to `width` digits) or "0–65535" (radix 10),
// for messages that name the valid range.
std::u16string RangeText(int64_t min, int64_t max, int radix, int width = 0);

}  // namespace qelmor
