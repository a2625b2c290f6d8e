// SPDX-License-Identifier: GPL-3.0-or-later
// ParseSlaveId on any text, checked against its rule put another way: every
// character that is not a hex digit is counted, and an address is taken only
// when the text is one to many hex digits whose value is at most FF.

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

int DigitValue(char16_t c) {
  if (c <= u'9') return c - u'0';
  return (c | 0x20) - u'a' + 10;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text =
      qelmor::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const qelmor::SlaveIdParse parse = qelmor::ParseSlaveId(text);

  int invalid = 0;
  int value = 0;  // saturates above FF
  for (char16_t c : text) {
    if (!IsHexDigit(c)) {
      ++invalid;
      continue;
    }
    value = value > 0xFF ? value : value * 16 + DigitValue(c);
  }
  if (parse.invalid_count != invalid) std::abort();
  const bool taken = invalid == 0 && !text.empty() && value <= 0xFF;
  if (parse.address.has_value() != taken) std::abort();
  if (taken && *parse.address != value) std::abort();
  if (parse.problem.empty() != taken) std::abort();
  return 0;
}
