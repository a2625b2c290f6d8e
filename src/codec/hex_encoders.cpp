// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

#include "codec/number_text.h"
#include "codec/text_piece.h"

namespace qelmor {

using codec_detail::Hex;
using codec_detail::Right;

namespace {
std::u16string ToUpper(std::u16string text) {
  for (auto& c : text) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return text;
}

// "%x" of an int prints its 32-bit two's complement pattern.
uint32_t Bits(int value) {
  return static_cast<uint32_t>(value);
}

// A negative value v becomes modulus − ((−v) mod modulus): the low bits of its
// two's complement, reached without overflowing for INT_MIN.
int64_t WrapNegative(int value, int64_t modulus) {
  if (value >= 0) return value;
  return modulus - (-static_cast<int64_t>(value)) % modulus;
}
}  // namespace

std::u16string ByteToHex2(int value) {
  return Right(u"0000" + ToUpper(Hex(Bits(value))), 2);
}

std::u16string Int16ToHex(int value) {
  return Right(u"0000" + Hex(static_cast<uint64_t>(WrapNegative(value, 0x10000))), 4);
}

std::u16string Int24ToHex(int value) {
  const auto v = static_cast<uint64_t>(WrapNegative(value, 0x1000000));
  return Right(u"0000" + Hex(v & 0xFFFF), 4) + Right(u"00" + Hex(v >> 16), 2);
}

std::u16string UInt32ToHex(uint32_t value) {
  return Right(u"0000" + Hex(value & 0xFFFF), 4) + Right(u"0000" + Hex(value >> 16), 4);
}

std::u16string UInt64ToHex(uint64_t value) {
  std::u16string text;
  for (int shift = 0; shift < 64; shift += 16) {
    text += Right(u"0000" + Hex((value >> shift) & 0xFFFF), 4);
  }
  return text;
}

std::u16string FormatPadded(int value, int width, int radix) {
  const std::u16string digits =
      radix == 10 ? codec_detail::Decimal(value) : ToUpper(Hex(Bits(value)));
  return Right(u"0000" + digits, width);
}

}  // namespace qelmor
