#include "consoles/slave_address.h"

#include "codec/number_text.h"

namespace qelmor {

SlaveIdParse ParseSlaveId(const std::u16string& text) {
  SlaveIdParse result;
  // Unsigned arithmetic gives the 32-bit wrap-around without overflow.
  uint32_t value = 0;
  uint32_t weight = 1;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    const int digit = HexDigitValue(*it);
    if (digit < 0) {
      ++result.invalid_count;
      value = 0;
      continue;
    }
    value += static_cast<uint32_t>(digit) * weight;
    weight *= 16;
  }
  result.value = static_cast<int32_t>(value);
  return result;
}

}  // namespace qelmor
