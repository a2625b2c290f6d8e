// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A single-precision number as a user types it, read whole: nothing is cut
// at the first misfit ("3,14" is not 3), and a value single precision cannot
// hold is refused rather than sent as an infinity.

#include <string>
#include <string_view>

#include "codec/typed_number.h"

namespace qelmor {

struct TypedFloat {
  float value = 0.0F;  // meaningful only when problem is kNone
  TypedNumberProblem problem = TypedNumberProblem::kNone;
  bool ok() const { return problem == TypedNumberProblem::kNone; }
};

// Blanks around the text are ignored; one leading '-' or '+'; then a decimal
// number with '.' as the point and an optional exponent ("1.5", ".5", "2.",
// "1e-3"), or a C hexadecimal one ("0x1.8p1"). "inf", "nan" and any other
// text are refused; so is a value whose magnitude rounds beyond the largest
// single-precision number. A value too small for single precision becomes 0.
TypedFloat ParseTypedFloat(std::u16string_view text);

struct TypedDouble {
  double value = 0.0;  // meaningful only when problem is kNone
  TypedNumberProblem problem = TypedNumberProblem::kNone;
  bool ok() const { return problem == TypedNumberProblem::kNone; }
};

// The same text read in double precision: refused only beyond the largest
// double; a value too small for it becomes 0.
TypedDouble ParseTypedDouble(std::u16string_view text);

// The range ParseTypedFloat takes, for messages.
std::u16string TypedFloatRange();

}  // namespace qelmor
