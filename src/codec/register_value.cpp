// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/register_value.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "codec/text_piece.h"
#include "codec/typed_float.h"

namespace qelmor {
namespace {

struct TypeName {
  ValueType type;
  std::string_view name;
};
constexpr std::array<TypeName, 12> kTypeNames{{
    {ValueType::kInt16, "int16"},
    {ValueType::kUInt16, "uint16"},
    {ValueType::kInt32, "int32"},
    {ValueType::kUInt32, "uint32"},
    {ValueType::kInt64, "int64"},
    {ValueType::kUInt64, "uint64"},
    {ValueType::kFloat32, "float32"},
    {ValueType::kFloat64, "float64"},
    {ValueType::kHex, "hex"},
    {ValueType::kBinary, "bin"},
    {ValueType::kAscii, "ascii"},
    {ValueType::kBit, "bit"},
}};

// ByteOrderOfName and ByteOrderName convert between an entry's index and the ByteOrder of that
// value, so this order must match the enumeration's.
constexpr std::array<std::string_view, 4> kOrderNames{"ABCD", "CDAB", "BADC", "DCBA"};

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// CDAB and DCBA reverse the order of the words; BADC and DCBA swap the two bytes inside each word;
// ABCD does neither.
bool SwapsWords(ByteOrder order) {
  return order == ByteOrder::kCDAB || order == ByteOrder::kDCBA;
}
bool SwapsBytes(ByteOrder order) {
  return order == ByteOrder::kBADC || order == ByteOrder::kDCBA;
}

bool IsSigned(ValueType type) {
  return type == ValueType::kInt16 || type == ValueType::kInt32 || type == ValueType::kInt64;
}

// The raw value's bits, most significant first, as one unsigned number.
uint64_t RawBits(std::span<const uint16_t> words, ByteOrder order) {
  // For {0x1234, 0x5678} in CDAB order the bytes are 56 78 12 34, giving 0x56781234.
  uint64_t bits = 0;
  for (uint8_t byte : ValueBytes(words, order)) bits = (bits << 8) | byte;
  return bits;
}

// The signed value of the low `width` bits.
int64_t SignExtend(uint64_t bits, int width) {
  if (width == 64) return static_cast<int64_t>(bits);
  // Flipping the sign bit and subtracting it sign-extends: for width 16, 0xFFFF gives 0x7FFF -
  // 0x8000, which is -1; bits above `width` must be zero.
  const uint64_t sign = uint64_t{1} << (width - 1);
  return static_cast<int64_t>((bits ^ sign) - sign);
}

// NaN and infinities get fixed words; any other value takes to_chars' shortest text that reads
// back to the same double.
std::u16string ShortestText(double value) {
  if (std::isnan(value)) return u"NaN";
  if (std::isinf(value)) return value < 0 ? u"-Inf" : u"Inf";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return codec_detail::Widen(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

// Shortest text at float precision, so the float nearest 0.1 shows as "0.1" rather than its longer
// double digits.
std::u16string ShortestText(float value) {
  if (std::isnan(value) || std::isinf(value)) return ShortestText(static_cast<double>(value));
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return codec_detail::Widen(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

// A scaled value: 12 significant digits, so 235 × 0.1 shows as 23.5.
std::u16string ScaledText(double value) {
  // NaN and infinities take the words ShortestText gives them.
  if (!std::isfinite(value)) return ShortestText(value);
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 12);
  return codec_detail::Widen(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

// Fills the digits from the right, `radix_bits` at a time (4 for lower-case hex, 1 for binary);
// bits beyond `digits` are dropped: 0x1F with 4 hex digits gives "001f".
std::u16string DigitsText(uint64_t bits, int digits, int radix_bits) {
  std::u16string text(static_cast<size_t>(digits), u'0');
  const uint64_t mask = (uint64_t{1} << radix_bits) - 1;
  for (int i = digits - 1; i >= 0; --i) {
    text[static_cast<size_t>(i)] = u"0123456789abcdef"[bits & mask];
    bits >>= radix_bits;
  }
  return text;
}

// The order only swaps bytes inside each word; words keep their order. Trailing zero bytes are
// dropped as padding, and a backslash is doubled so that an escape "\xNN" for any non-printable
// byte cannot be confused with typed text.
std::u16string AsciiText(std::span<const uint16_t> words, ByteOrder order) {
  std::vector<uint8_t> bytes;
  for (uint16_t word : words) {
    const auto high = static_cast<uint8_t>(word >> 8);
    const auto low = static_cast<uint8_t>(word & 0xFF);
    bytes.push_back(SwapsBytes(order) ? low : high);
    bytes.push_back(SwapsBytes(order) ? high : low);
  }
  while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
  std::u16string text;
  for (uint8_t byte : bytes) {
    if (byte == '\\') {
      text += u"\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      text += static_cast<char16_t>(byte);
    } else {
      text += u"\\x";
      text += DigitsText(byte, 2, 4);
    }
  }
  return text;
}

// The raw number of a numeric type as a double, for scaling.
double RawNumber(std::span<const uint16_t> words, const ValueFormat& format) {
  // Float types reinterpret the bits; signed integers are sign-extended over RegisterWidth × 16
  // bits; every other type is taken as unsigned.
  const uint64_t bits = RawBits(words, format.order);
  switch (format.type) {
    case ValueType::kFloat32:
      return static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(bits)));
    case ValueType::kFloat64:
      return std::bit_cast<double>(bits);
    default:
      break;
  }
  if (IsSigned(format.type)) return static_cast<double>(SignExtend(bits, RegisterWidth(format) * 16));
  return static_cast<double>(bits);
}

// Non-numeric types are never scaled, whatever scale and offset hold.
bool IsScaled(const ValueFormat& format) {
  return IsNumericType(format.type) && (format.scale != 1.0 || format.offset != 0.0);
}

// The bits are laid out most significant byte first over RegisterWidth × 2 bytes, then ValueWords
// arranges them by the order: an int32 0x12345678 in CDAB becomes {0x5678, 0x1234}. Bits above the
// width are dropped.
EncodedValue Encoded(uint64_t bits, const ValueFormat& format) {
  const int width = RegisterWidth(format);
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * 2);
  for (size_t i = bytes.size(); i-- > 0;) {
    bytes[i] = static_cast<uint8_t>(bits & 0xFF);
    bits >>= 8;
  }
  return {ValueWords(bytes, format.order), TypedNumberProblem::kNone};
}

EncodedValue Refused(TypedNumberProblem problem) {
  return {{}, problem};
}

// The smallest and largest raw value of an integer type.
struct IntRange {
  int64_t min;
  uint64_t max;
};
IntRange IntegerRange(ValueType type) {
  switch (type) {
    case ValueType::kInt16:
      return {-32768, 32767};
    case ValueType::kUInt16:
      return {0, 65535};
    case ValueType::kInt32:
      return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    case ValueType::kUInt32:
      return {0, std::numeric_limits<uint32_t>::max()};
    case ValueType::kInt64:
      return {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
    default:
      return {0, std::numeric_limits<uint64_t>::max()};
  }
}

EncodedValue EncodeInteger(std::u16string_view text, const ValueFormat& format) {
  const IntRange range = IntegerRange(format.type);
  const int bits = RegisterWidth(format) * 16;
  // A 64-bit width takes the all-ones mask directly, since shifting a 64-bit value by 64 is
  // undefined.
  const uint64_t mask = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
  if (!IsScaled(format)) {
    if (format.type == ValueType::kUInt64) {
      // uint64 is parsed as unsigned because its maximum is beyond int64.
      const TypedUnsigned got = ParseTypedUnsigned(text, 10, range.max);
      return got.ok() ? Encoded(got.value, format) : Refused(got.problem);
    }
    const TypedNumber got =
        ParseTypedNumber(text, 10, range.min, static_cast<int64_t>(range.max));
    // A negative value keeps its two's complement low bits: -1 as int16 becomes 0xFFFF.
    return got.ok() ? Encoded(static_cast<uint64_t>(got.value) & mask, format)
                    : Refused(got.problem);
  }
  const TypedDouble got = ParseTypedDouble(text);
  if (!got.ok()) return Refused(got.problem);
  // The typed value is unscaled and rounded: 23.5 with scale 0.1 gives 235.
  const double raw = std::round((got.value - format.offset) / format.scale);
  // 2^63 and 2^64 are exact in double: the first value past each range.
  const double past_max = format.type == ValueType::kUInt64 ? 0x1p64
                          : format.type == ValueType::kInt64
                              ? 0x1p63
                              : static_cast<double>(range.max) + 1.0;
  // Written as a negation so that NaN, which fails every comparison, is refused too; infinities
  // fail the bounds.
  if (!(raw >= static_cast<double>(range.min) && raw < past_max)) {
    return Refused(TypedNumberProblem::kOutOfRange);
  }
  // A negative raw goes through int64 to get its two's complement bits; the range check keeps
  // every conversion defined.
  const uint64_t value = raw < 0 ? static_cast<uint64_t>(static_cast<int64_t>(raw))
                                 : static_cast<uint64_t>(raw);
  return Encoded(value & mask, format);
}

EncodedValue EncodeFloat(std::u16string_view text, const ValueFormat& format) {
  double raw = 0.0;
  // An unscaled float32 is read by ParseTypedFloat; every other case is read as a double and
  // unscaled.
  if (format.type == ValueType::kFloat32 && !IsScaled(format)) {
    const TypedFloat got = ParseTypedFloat(text);
    if (!got.ok()) return Refused(got.problem);
    raw = got.value;
  } else {
    const TypedDouble got = ParseTypedDouble(text);
    if (!got.ok()) return Refused(got.problem);
    raw = (got.value - format.offset) / format.scale;
  }
  if (!std::isfinite(raw)) return Refused(TypedNumberProblem::kOutOfRange);
  if (format.type == ValueType::kFloat64) return Encoded(std::bit_cast<uint64_t>(raw), format);
  const auto single = static_cast<float>(raw);
  // A finite double can still overflow single precision: 1e39 becomes infinity and is refused.
  if (!std::isfinite(single)) return Refused(TypedNumberProblem::kOutOfRange);
  return Encoded(std::bit_cast<uint32_t>(single), format);
}

// Characters are checked before length, so a non-printable character is reported even in too long
// a text. "AB" in ABCD gives 0x4142, in BADC 0x4241; unused words stay zero.
EncodedValue EncodeAscii(std::u16string_view text, const ValueFormat& format) {
  const size_t capacity = static_cast<size_t>(format.registers) * 2;
  for (char16_t c : text) {
    if (c < 0x20 || c >= 0x7F) return Refused(TypedNumberProblem::kNotANumber);
  }
  if (text.size() > capacity) return Refused(TypedNumberProblem::kOutOfRange);
  std::vector<uint16_t> words(static_cast<size_t>(format.registers), 0);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint16_t>(text[i]);
    const bool high = (i % 2 == 0) != SwapsBytes(format.order);
    words[i / 2] = static_cast<uint16_t>(words[i / 2] | (high ? byte << 8 : byte));
  }
  return {words, TypedNumberProblem::kNone};
}

EncodedValue EncodeBit(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  if (text.empty()) return Refused(TypedNumberProblem::kEmpty);
  std::string lower;
  for (char16_t c : text) {
    // Non-ASCII is refused before narrowing to char, so no character folds into another.
    if (c >= 0x80) return Refused(TypedNumberProblem::kNotANumber);
    lower += static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
  }
  // Exactly one register word: 1 for "1" or "on", 0 for "0" or "off", any case, blanks around
  // ignored.
  if (lower == "1" || lower == "on") return {{1}, TypedNumberProblem::kNone};
  if (lower == "0" || lower == "off") return {{0}, TypedNumberProblem::kNone};
  return Refused(TypedNumberProblem::kNotANumber);
}

}  // namespace

std::optional<ValueType> ValueTypeOfName(std::string_view name) {
  for (const TypeName& entry : kTypeNames) {
    if (entry.name == name) return entry.type;
  }
  return std::nullopt;
}

std::string_view ValueTypeName(ValueType type) {
  for (const TypeName& entry : kTypeNames) {
    if (entry.type == type) return entry.name;
  }
  return {};
}

// Case is ignored: "cdab" finds the entry "CDAB" and returns the ByteOrder of its index.
std::optional<ByteOrder> ByteOrderOfName(std::string_view name) {
  std::string upper;
  for (char c : name) upper += Upper(c);
  for (size_t i = 0; i < kOrderNames.size(); ++i) {
    if (kOrderNames[i] == upper) return static_cast<ByteOrder>(i);
  }
  return std::nullopt;
}

std::string_view ByteOrderName(ByteOrder order) {
  // `order` must be one of the four orders; the index is not checked.
  return kOrderNames[static_cast<size_t>(order)];
}

bool IsNumericType(ValueType type) {
  switch (type) {
    case ValueType::kHex:
    case ValueType::kBinary:
    case ValueType::kAscii:
    case ValueType::kBit:
      return false;
    default:
      // The integer and float types fall here.
      return true;
  }
}

// Numeric types and bit have fixed widths; hex, binary and ascii take the width from `registers`.
int RegisterWidth(const ValueFormat& format) {
  switch (format.type) {
    case ValueType::kInt16:
    case ValueType::kUInt16:
    case ValueType::kBit:
      return 1;
    case ValueType::kInt32:
    case ValueType::kUInt32:
    case ValueType::kFloat32:
      return 2;
    case ValueType::kInt64:
    case ValueType::kUInt64:
    case ValueType::kFloat64:
      return 4;
    default:
      return format.registers;
  }
}

ValueFormatProblem CheckValueFormat(const ValueFormat& format) {
  const int width = format.registers;
  // Hex and binary hold 1, 2 or 4 registers, at most the 64 bits RawBits keeps.
  if ((format.type == ValueType::kHex || format.type == ValueType::kBinary) && width != 1 &&
      width != 2 && width != 4) {
    return ValueFormatProblem::kBadWidth;
  }
  if (format.type == ValueType::kAscii && (width < 1 || width > 125)) {
    return ValueFormatProblem::kBadWidth;
  }
  // Scale and offset are checked for every type; a zero scale is refused because EncodeInteger and
  // EncodeFloat divide by it.
  if (!std::isfinite(format.scale) || !std::isfinite(format.offset) || format.scale == 0.0) {
    return ValueFormatProblem::kBadScale;
  }
  return ValueFormatProblem::kNone;
}

std::vector<uint8_t> ValueBytes(std::span<const uint16_t> words, ByteOrder order) {
  std::vector<uint8_t> bytes;
  bytes.reserve(words.size() * 2);
  for (size_t i = 0; i < words.size(); ++i) {
    // For {0x1234, 0x5678} in DCBA the words are read reversed and each byte-swapped: 78 56 34 12.
    const uint16_t word = words[SwapsWords(order) ? words.size() - 1 - i : i];
    const auto high = static_cast<uint8_t>(word >> 8);
    const auto low = static_cast<uint8_t>(word & 0xFF);
    bytes.push_back(SwapsBytes(order) ? low : high);
    bytes.push_back(SwapsBytes(order) ? high : low);
  }
  return bytes;
}

// The inverse of ValueBytes for the same order; an odd last byte is ignored.
std::vector<uint16_t> ValueWords(std::span<const uint8_t> bytes, ByteOrder order) {
  std::vector<uint16_t> words(bytes.size() / 2);
  for (size_t i = 0; i < words.size(); ++i) {
    const uint8_t first = bytes[2 * i];
    const uint8_t second = bytes[2 * i + 1];
    const auto word = static_cast<uint16_t>(SwapsBytes(order) ? (second << 8) | first
                                                              : (first << 8) | second);
    words[SwapsWords(order) ? words.size() - 1 - i : i] = word;
  }
  return words;
}

std::u16string RawValueText(std::span<const uint16_t> words, const ValueFormat& format) {
  if (CheckValueFormat(format) != ValueFormatProblem::kNone ||
      words.size() != static_cast<size_t>(RegisterWidth(format))) {
    return {};
  }
  // ASCII can span up to 125 registers, more than RawBits' 64 bits, and is read from the words
  // instead.
  const uint64_t bits = format.type == ValueType::kAscii ? 0 : RawBits(words, format.order);
  // Four hex digits per word: 2 words give 8 digits, so sign extension from 32 bits.
  const int digits = static_cast<int>(words.size()) * 4;
  switch (format.type) {
    case ValueType::kInt16:
    case ValueType::kInt32:
    case ValueType::kInt64:
      return codec_detail::Decimal(SignExtend(bits, digits * 4));
    case ValueType::kUInt16:
    case ValueType::kUInt32:
    case ValueType::kUInt64:
      return codec_detail::Unsigned(bits);
    case ValueType::kFloat32:
      return ShortestText(std::bit_cast<float>(static_cast<uint32_t>(bits)));
    case ValueType::kFloat64:
      return ShortestText(std::bit_cast<double>(bits));
    case ValueType::kHex:
      return DigitsText(bits, digits, 4);
    case ValueType::kBinary:
      return DigitsText(bits, digits * 4, 1);
    case ValueType::kAscii:
      return AsciiText(words, format.order);
    case ValueType::kBit:
      // Any non-zero word reads as 1.
      return words[0] != 0 ? u"1" : u"0";
  }
  return {};
}

std::u16string ValueText(std::span<const uint16_t> words, const ValueFormat& format) {
  // A scaled value needs the right word count and a valid format; otherwise the raw text is shown,
  // itself empty for a bad format. Raw 235 with scale 0.1 shows as "23.5".
  std::u16string text = IsScaled(format) && words.size() == static_cast<size_t>(RegisterWidth(format)) &&
                                CheckValueFormat(format) == ValueFormatProblem::kNone
                            ? ScaledText(RawNumber(words, format) * format.scale + format.offset)
                            : RawValueText(words, format);
  // The unit is added, after one space, only to non-empty numeric text.
  if (!text.empty() && !format.unit.empty() && IsNumericType(format.type)) {
    text += u' ';
    text += format.unit;
  }
  return text;
}

std::optional<double> ValueNumberOf(std::span<const uint16_t> words, const ValueFormat& format) {
  if (words.size() != static_cast<size_t>(RegisterWidth(format)) ||
      CheckValueFormat(format) != ValueFormatProblem::kNone)
    return std::nullopt;
  // A bit gives 0 or 1 and is never scaled; hex, binary and ascii have no number.
  if (format.type == ValueType::kBit) return words[0] != 0 ? 1.0 : 0.0;
  if (!IsNumericType(format.type)) return std::nullopt;
  return RawNumber(words, format) * format.scale + format.offset;
}

std::u16string RegistersHexText(std::span<const uint16_t> words) {
  std::u16string text;
  for (uint16_t word : words) {
    if (!text.empty()) text += u' ';
    text += DigitsText(word, 4, 4);
  }
  return text;
}

EncodedValue EncodeValue(std::u16string_view text, const ValueFormat& format) {
  if (CheckValueFormat(format) != ValueFormatProblem::kNone) {
    // An invalid format is reported as kOutOfRange.
    return Refused(TypedNumberProblem::kOutOfRange);
  }
  const int width = RegisterWidth(format);
  switch (format.type) {
    case ValueType::kFloat32:
    case ValueType::kFloat64:
      return EncodeFloat(text, format);
    case ValueType::kHex:
    case ValueType::kBinary: {
      // A 4-register width takes the all-ones maximum directly, avoiding a shift by 64.
      const uint64_t max = width == 4 ? ~uint64_t{0} : (uint64_t{1} << (width * 16)) - 1;
      const TypedUnsigned got =
          ParseTypedUnsigned(text, format.type == ValueType::kHex ? 16 : 2, max);
      return got.ok() ? Encoded(got.value, format) : Refused(got.problem);
    }
    case ValueType::kAscii:
      return EncodeAscii(text, format);
    case ValueType::kBit:
      return EncodeBit(text);
    default:
      return EncodeInteger(text, format);
  }
}

std::u16string ValueRangeText(const ValueFormat& format) {
  const int width = RegisterWidth(format);
  switch (format.type) {
    case ValueType::kFloat32:
    case ValueType::kFloat64:
      // A scaled float32 is read as a double, so its range is shown as the double's.
      return IsScaled(format) || format.type == ValueType::kFloat64
                 ? u"-1.7976931348623157e+308–1.7976931348623157e+308"
                 : TypedFloatRange();
    case ValueType::kHex:
      // Two registers give "0–ffffffff".
      return u"0–" + DigitsText(~uint64_t{0}, width * 4, 4);
    case ValueType::kBinary:
      return u"0–" + DigitsText(~uint64_t{0}, width * 16, 1);
    case ValueType::kAscii:
      // The longest text a width allows: 4 registers give "0–8 ASCII".
      return u"0–" + codec_detail::Decimal(width * 2) + u" ASCII";
    case ValueType::kBit:
      return u"0–1";
    default:
      break;
  }
  const IntRange range = IntegerRange(format.type);
  if (!IsScaled(format)) {
    return codec_detail::Decimal(range.min) + u"–" + codec_detail::Unsigned(range.max);
  }
  double low = static_cast<double>(range.min) * format.scale + format.offset;
  double high = static_cast<double>(range.max) * format.scale + format.offset;
  // A negative scale reverses the ends: int16 with scale -0.1 maps to 3276.8 and -3276.7, shown as
  // "-3276.7–3276.8".
  if (low > high) std::swap(low, high);
  return ScaledText(low) + u"–" + ScaledText(high);
}

}  // namespace qelmor
