// SPDX-License-Identifier: GPL-3.0-or-later
#include <charconv>
#include <cmath>
#include <cstdint>

#include "codec/number_text.h"
#include "codec/text_piece.h"

namespace qelmor {

std::u16string WordsToFloatText(int high, int low) {
  const auto h = static_cast<uint32_t>(high) & 0xFFFF;
  const auto l = static_cast<uint32_t>(low) & 0xFFFF;
  const int exponent = static_cast<int>((h >> 7) & 0xFF);
  const uint32_t mantissa = ((h & 0x7F) << 16) | l;
  // Each factor in single precision, multiplied in single precision: the
  // implicit 1 stays for exponent 0 (a tiny value), and exponent 255 makes
  // 2^128, an infinity, whatever the mantissa (no NaN).
  const float sign = (h & 0x8000) ? -1.0f : 1.0f;
  const float scale = std::ldexp(1.0f, exponent - 127);
  const auto fraction = static_cast<float>(1.0 + std::ldexp(static_cast<double>(mantissa), -23));
  const float value = sign * scale * fraction;
  // "%f" without the process locale: six decimals and always a '.'.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                    std::chars_format::fixed, 6);
  return codec_detail::Widen(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

std::u16string WordsToInt64Text(unsigned w0, unsigned w1, unsigned w2, unsigned w3) {
  const uint64_t value =
      uint64_t{w0} + (uint64_t{w1} << 16) + (uint64_t{w2} << 32) + (uint64_t{w3} << 48);
  return codec_detail::Decimal(static_cast<int64_t>(value));
}

}  // namespace qelmor
