// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the user is told when a typed number is refused: why, and the range
// that would be taken.

#include <string>
#include <string_view>

#include "codec/typed_number.h"

namespace qelmor {

// "数据非法：有效范围是 00–FF/Invalid data: valid range 00–FF" and the like;
// empty for kNone.
std::u16string TypedNumberRefusal(TypedNumberProblem problem, std::u16string_view range);

}  // namespace qelmor
