// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The slave address typed in hexadecimal on the ribbon.

#include <cstdint>
#include <string>

namespace qelmor {

struct SlaveIdParse {
  int32_t value = 0;
  // Characters that are not hex digits; the window shows "数据非法" once for
  // each when the user presses Enter, and nothing while the user types.
  int invalid_count = 0;
  // What the window shows beside the edit while the text is not a plain
  // address: the characters that are not hex digits, or that only the low 8
  // bits of a larger address are used. Empty for an address 00 to FF.
  std::u16string problem;
};

// Right to left, 32-bit wrap-around; an invalid character restarts the value
// at 0 without resetting the weight.
SlaveIdParse ParseSlaveId(const std::u16string& text);

}  // namespace qelmor
