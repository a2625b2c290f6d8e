// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversions between hexadecimal or decimal text and numbers, and the
// multi-register value encodings (lowest 16-bit word first).

#include <cstdint>
#include <string>

namespace qelmor {

// Reads right to left, wrapping modulo 2^32. `ok` is written only when a
// digit is read (true) or an illegal character is met (false, result 0).
int32_t ParseNumber(const std::u16string& text, int radix, bool& ok);
// As ParseNumber, but a space ends the read with `ok` true.
int32_t ParseField(const std::u16string& text, int radix, bool& ok);
// As ParseNumber, wrapping modulo 2^64.
uint64_t ParseNumber64(const std::u16string& text, int radix, bool& ok);
// 0..15 for a hexadecimal digit of either case, -1 for anything else.
int HexDigitValue(char16_t c);

std::u16string ByteToHex2(int value);        // 2 upper-case digits
std::u16string Int16ToHex(int value);        // 4 lower-case digits
std::u16string Int24ToHex(int value);        // low word then high byte
std::u16string UInt32ToHex(uint32_t value);  // low word first
std::u16string UInt64ToHex(uint64_t value);  // lowest word first
// The text read as C's atof does in the "C" locale (leading blanks, sign,
// digits, point, exponent, up to the first misfit, 0 without a number; also
// "0x" hexadecimal, "inf" and "nan" like strtod), rounded to single precision,
// its bits as UInt32ToHex. Reading stops at the first non-ASCII character.
std::u16string FloatToHex(const std::u16string& text);
// "%d" (radix 10) or upper-case "%x" (any other radix) of the value with
// "0000" in front, cut to its last `width` characters.
std::u16string FormatPadded(int value, int width, int radix);
// "%f" of the single-precision value of the words: exponent field 0 keeps
// the implicit 1, exponent field 255 gives "inf" or "-inf". Always a '.'.
std::u16string WordsToFloatText(int high, int low);
// The signed 64-bit value of four 16-bit words, lowest first, in decimal.
std::u16string WordsToInt64Text(unsigned w0, unsigned w1, unsigned w2, unsigned w3);

}  // namespace qelmor
