// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One typed value over 1, 2 or 4 Modbus registers (or N for text, or one
// coil): what a register table row shows, and the registers a typed edit
// writes back. Registers are the 16-bit words as they come off the wire, the
// first register first.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codec/typed_number.h"

namespace qelmor {

enum class ValueType {
  kInt16,
  kUInt16,
  kInt32,
  kUInt32,
  kInt64,
  kUInt64,
  kFloat32,
  kFloat64,
  kHex,     // the registers' bits as hex digits, 4 a register
  kBinary,  // 16 binary digits a register
  kAscii,   // two characters a register
  kBit,     // one coil or discrete input: 0 or 1
};

// Where the bytes A (most significant) ... of a value sit in its registers:
// ABCD the first register holds the high word, high byte first (the
// protocol's own order); CDAB the first register holds the low word (the
// consoles' order); BADC and DCBA the same with the bytes of each register
// swapped. For 64 bits the words follow the same rule (CDAB: lowest word
// first). Text keeps its registers in order; BADC and DCBA swap the two
// characters of each.
enum class ByteOrder { kABCD, kCDAB, kBADC, kDCBA };

struct ValueFormat {
  ValueType type = ValueType::kUInt16;
  ByteOrder order = ByteOrder::kABCD;
  // Hex and binary: 1, 2 or 4; text: 1-125. The other types have their own width.
  int registers = 1;
  // Numbers (not hex, binary, text or bits) are shown as raw × scale + offset.
  double scale = 1.0;
  double offset = 0.0;
  std::u16string unit;  // after the value, one space between
};

// "int16" ... "bin", "ascii", "bit"; nullopt for any other name.
std::optional<ValueType> ValueTypeOfName(std::string_view name);
std::string_view ValueTypeName(ValueType type);
// "ABCD", "CDAB", "BADC", "DCBA" (any case).
std::optional<ByteOrder> ByteOrderOfName(std::string_view name);
std::string_view ByteOrderName(ByteOrder order);

// True for the types scale, offset and unit apply to.
bool IsNumericType(ValueType type);

// The registers one value takes (1 for a bit).
int RegisterWidth(const ValueFormat& format);

// What is wrong with a format, before any value is read with it.
enum class ValueFormatProblem {
  kNone,
  kBadWidth,  // hex or binary not over 1, 2 or 4 registers; text not over 1-125
  kBadScale,  // a scale of 0, or a scale or offset that is not a finite number
};
ValueFormatProblem CheckValueFormat(const ValueFormat& format);

// The value's bytes, most significant first, from its registers in `order`.
// `words` must hold the value's registers.
std::vector<uint8_t> ValueBytes(std::span<const uint16_t> words, ByteOrder order);
// The reverse: the registers that carry `bytes` (most significant first) in `order`.
std::vector<uint16_t> ValueWords(std::span<const uint8_t> bytes, ByteOrder order);

// The value as it comes off the wire, without scale or unit: decimal
// integers; floats in the shortest form that reads back the same ("NaN",
// "Inf", "-Inf" for the special values); hex in lower-case digits, 4 a
// register; binary digits; text with trailing NULs dropped and any byte that
// is not printable ASCII as \xNN (a backslash as \\). `words` must hold
// RegisterWidth(format) registers; an empty text otherwise.
std::u16string RawValueText(std::span<const uint16_t> words, const ValueFormat& format);

// RawValueText with the scale and offset applied to a number (12 significant
// digits) and the unit after it: "23.5 °C".
std::u16string ValueText(std::span<const uint16_t> words, const ValueFormat& format);

// The value as a number to plot: a numeric type with its scale and offset, a
// bit as 0 or 1; nullopt for hex, binary and text, or when `words` do not
// hold RegisterWidth(format) registers.
std::optional<double> ValueNumberOf(std::span<const uint16_t> words, const ValueFormat& format);

// The registers as hex, 4 digits each, one space between: the table's raw column.
std::u16string RegistersHexText(std::span<const uint16_t> words);

struct EncodedValue {
  std::vector<uint16_t> words;  // RegisterWidth(format) registers when ok
  TypedNumberProblem problem = TypedNumberProblem::kNone;
  bool ok() const { return problem == TypedNumberProblem::kNone; }
};

// The registers that make a typed value show as `text` (the unit left out):
// the scale and offset taken back off (an integer type takes the nearest
// whole raw value), range checked against the type, never cut or wrapped.
// Integers in decimal, hex and binary in their digits (no prefix), floats as
// ParseTypedFloat reads them, text of printable ASCII up to two characters a
// register (padded with NULs), a bit as 0, 1, on or off.
EncodedValue EncodeValue(std::u16string_view text, const ValueFormat& format);

// The range EncodeValue takes for a format, for messages: "-32768–32767".
std::u16string ValueRangeText(const ValueFormat& format);

}  // namespace qelmor
