// SPDX-License-Identifier: GPL-3.0-or-later
// ParseNumber and ParseField in both radices on any text. Besides the
// sanitizers, checks that a false flag always comes with 0 and that
// ParseField reads exactly what ParseNumber reads right of the last space.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/number_text.h"
#include "codec/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using qelmor::ParseField;
  using qelmor::ParseNumber;
  const std::u16string text =
      qelmor::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const size_t space = text.rfind(u' ');
  const std::u16string tail = space == std::u16string::npos ? text : text.substr(space + 1);
  for (int radix : {10, 16}) {
    bool number_ok = true;
    const int32_t number = ParseNumber(text, radix, number_ok);
    if (!number_ok && number != 0) std::abort();

    bool field_ok = true;
    const int32_t field = ParseField(text, radix, field_ok);
    if (!field_ok && field != 0) std::abort();

    bool tail_ok = true;
    const int32_t tail_number = ParseNumber(tail, radix, tail_ok);
    if (field != tail_number || field_ok != tail_ok) std::abort();
  }
  return 0;
}
