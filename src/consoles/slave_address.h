// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The slave address typed in hexadecimal on the ribbon.

#include <optional>
#include <string>

namespace qelmor {

inline constexpr int kMaxSlaveAddress = 0xFF;

struct SlaveIdParse {
  // 00 to FF; none when the text is refused: a longer address is never cut
  // to its low byte and an empty edit is not taken for the broadcast 00.
  std::optional<int> address;
  // Characters that are not hex digits; the window shows "数据非法" once for
  // each when the user presses Enter, and nothing while the user types.
  int invalid_count = 0;
  // Why the text is refused, naming the valid range; the window shows it
  // beside the edit, and on Enter when no character is to blame. Empty when
  // the address is taken.
  std::u16string problem;
};

// The whole text read as one hexadecimal number from 00 to FF.
SlaveIdParse ParseSlaveId(const std::u16string& text);

// "00–FF".
std::u16string SlaveAddressRange();

}  // namespace qelmor
