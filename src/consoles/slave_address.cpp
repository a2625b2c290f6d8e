// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/slave_address.h"

#include "codec/number_text.h"
#include "codec/typed_number.h"
#include "codec/typed_number_refusal.h"

namespace qelmor {

std::u16string SlaveAddressRange() {
  return RangeText(0, kMaxSlaveAddress, 16, 2);
}

SlaveIdParse ParseSlaveId(const std::u16string& text) {
  SlaveIdParse result;
  std::u16string invalid;
  for (char16_t c : text) {
    // Each offending character is kept, repeats included, so "1GG" gives invalid "GG" and
    // invalid_count 2.
    if (HexDigitValue(c) < 0) invalid += c;
  }
  result.invalid_count = static_cast<int>(invalid.size());
  const std::u16string range = SlaveAddressRange();
  // Any such character ends the parse with a bilingual message naming them and the range, and
  // address stays empty.
  if (!invalid.empty()) {
    result.problem = u"数据非法：" + invalid + u" 不是十六进制数字，有效范围是 " + range +
                     u"/Invalid data: " + invalid + u" is not a hex digit; valid range " + range;
    return result;
  }
  // Only hex digits remain here; ParseTypedNumber judges the value against 0 to kMaxSlaveAddress.
  const TypedNumber parsed = ParseTypedNumber(text, 16, 0, kMaxSlaveAddress);
  if (parsed.ok()) {
    result.address = static_cast<int>(parsed.value);
  } else {
    result.problem = TypedNumberRefusal(parsed.problem, range);
  }
  return result;
}

}  // namespace qelmor
