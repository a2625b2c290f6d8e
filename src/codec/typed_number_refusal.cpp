// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/typed_number_refusal.h"

namespace qelmor {

std::u16string TypedNumberRefusal(TypedNumberProblem problem, std::u16string_view range) {
  // The range is copied once so that operator+ can join it into each message, which it cannot do
  // with a string_view.
  const std::u16string r(range);
  switch (problem) {
    case TypedNumberProblem::kNone:
      return {};
    case TypedNumberProblem::kEmpty:
      return u"没有输入数据：有效范围是 " + r + u"/Nothing entered: valid range " + r;
    case TypedNumberProblem::kNotANumber:
      return u"数据非法：有效范围是 " + r + u"/Invalid data: valid range " + r;
    case TypedNumberProblem::kOutOfRange:
      return u"数据超出范围：有效范围是 " + r + u"/Out of range: valid range " + r;
  }
  // Reached only by a value outside the listed enumerators; such a value gets no message.
  return {};
}

}  // namespace qelmor
