// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/slave_address.h"

#include "codec/number_text.h"

namespace qelmor {

SlaveIdParse ParseSlaveId(const std::u16string& text) {
  SlaveIdParse result;
  // Unsigned arithmetic gives the 32-bit wrap-around without overflow.
  uint32_t value = 0;
  uint32_t weight = 1;
  std::u16string invalid;
  bool above_byte = false;  // a non-zero digit at weight 16^2 or beyond
  int position = 0;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    const int digit = HexDigitValue(*it);
    if (digit < 0) {
      ++result.invalid_count;
      invalid.insert(invalid.begin(), *it);
      value = 0;
      continue;
    }
    value += static_cast<uint32_t>(digit) * weight;
    weight *= 16;
    if (digit != 0 && position >= 2) above_byte = true;
    ++position;
  }
  result.value = static_cast<int32_t>(value);
  if (!invalid.empty()) {
    result.problem = u"数据非法：" + invalid + u" 不是十六进制数字/Invalid data: " + invalid +
                     u" is not a hex digit";
  } else if (above_byte) {
    result.problem = u"从机地址大于FF，只用低8位/Slave ID above FF: only its low 8 bits are used";
  }
  return result;
}

}  // namespace qelmor
