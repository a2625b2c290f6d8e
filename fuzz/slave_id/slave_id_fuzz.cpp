// SPDX-License-Identifier: GPL-3.0-or-later
// ParseSlaveId on any text, checked against its rule put another way: every
// character that is not a hex digit is counted, the digits right of the
// leftmost such character are thrown away, and each digit left of it counts
// with 16 to the power of the number of hex digits right of it, modulo 2^32.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/utf8.h"
#include "consoles/slave_address.h"

namespace {

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

uint32_t DigitValue(char16_t c) {
  if (c <= u'9') return c - u'0';
  return (c | 0x20) - u'a' + 10;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text =
      qelmor::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const qelmor::SlaveIdParse parse = qelmor::ParseSlaveId(text);

  int invalid = 0;
  size_t leftmost_invalid = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsHexDigit(text[i])) continue;
    ++invalid;
    if (leftmost_invalid == text.size()) leftmost_invalid = i;
  }
  uint32_t expected = 0;
  size_t digits_right = 0;
  for (size_t i = text.size(); i-- > 0;) {
    if (!IsHexDigit(text[i])) continue;
    // 16^8 and up wrap to 0.
    if (i < leftmost_invalid && digits_right < 8) {
      expected += DigitValue(text[i]) << (4 * digits_right);
    }
    ++digits_right;
  }
  if (parse.invalid_count != invalid) std::abort();
  if (static_cast<uint32_t>(parse.value) != expected) std::abort();
  return 0;
}
