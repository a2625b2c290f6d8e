// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/register_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec/utf8.h"

namespace qelmor {
namespace {

using P = TypedNumberProblem;

// One row of the shared table: the expected registers for the text under the given type and
// byte-order names.
struct WireCase {
  const char* type;  // a type name, or hexN / binN / asciiN for N registers
  const char* order;
  std::vector<uint16_t> words;
  const char* text;
};

const WireCase kWireCases[] = {
#include "register_value_cases.inc"
};

// A name such as "ascii3" is split into registers 3 and type "ascii". The size check leaves a bare
// "hex" alone rather than calling stoi on an empty string, which would throw. rfind with position
// 0 is a starts-with test.
ValueFormat FormatOf(const WireCase& c) {
  ValueFormat format;
  std::string name = c.type;
  for (const char* wide : {"hex", "bin", "ascii"}) {
    const std::string prefix = wide;
    if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size()) {
      format.registers = std::stoi(name.substr(prefix.size()));
      name = prefix;
    }
  }
  format.type = *ValueTypeOfName(name);
  format.order = *ByteOrderOfName(c.order);
  return format;
}

bool IsFloat(ValueType type) {
  return type == ValueType::kFloat32 || type == ValueType::kFloat64;
}

// Every type in every order, against registers Python's struct computed.
TEST(RegisterValue, ReadsEveryTypeInEveryOrderAsStructPacksIt) {
  for (const WireCase& c : kWireCases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.order + " " + c.text);
    const ValueFormat format = FormatOf(c);
    // The row must fill exactly one value's width before its text is compared.
    ASSERT_EQ(RegisterWidth(format), static_cast<int>(c.words.size()));
    const std::string shown = ToUtf8(RawValueText(c.words, format));
    const std::string want = c.text;
    // Integer, hex, bin and ascii texts, and the special float words, must match the table
    // exactly.
    if (!IsFloat(format.type) || want == "NaN" || want == "Inf" || want == "-Inf") {
      EXPECT_EQ(shown, want);
      continue;
    }
    // A float is shown in its shortest form: it must read back to the same value.
    const double exact = std::strtod(c.text, nullptr);
    const double read = std::strtod(shown.c_str(), nullptr);
    if (format.type == ValueType::kFloat32) {
      EXPECT_EQ(static_cast<float>(read), static_cast<float>(exact)) << shown;
    } else {
      EXPECT_EQ(read, exact) << shown;
    }
    // == treats -0 and 0 as equal, so the sign bit is checked on its own.
    EXPECT_EQ(std::signbit(read), std::signbit(exact)) << shown;
  }
}

// The reverse: the text typed gives back the same registers.
TEST(RegisterValue, EncodesEveryTypeInEveryOrderAsStructPacksIt) {
  for (const WireCase& c : kWireCases) {
    const std::string text = c.text;
    if (text == "NaN" || text == "Inf" || text == "-Inf") continue;  // not typed in
    SCOPED_TRACE(std::string(c.type) + " " + c.order + " " + text);
    const ValueFormat format = FormatOf(c);
    std::u16string typed = FromUtf8(text);
    if (IsFloat(format.type)) {
      // A decimal text the user could type, with all the digits it needs.
      char buffer[64];
      // %.17g prints enough digits to round-trip any double, so the typed text stands for exactly
      // the table's value.
      std::snprintf(buffer, sizeof buffer, "%.17g", std::strtod(c.text, nullptr));
      typed = FromUtf8(buffer);
    }
    const EncodedValue got = EncodeValue(typed, format);
    // ASSERT skips the word comparison when encoding failed, and the problem is printed as its
    // integer value.
    ASSERT_TRUE(got.ok()) << static_cast<int>(got.problem);
    EXPECT_EQ(got.words, c.words);
  }
}

// Floats show their shortest round-tripping text: 0.1 rather than 0.100000001. Any NaN shows as
// NaN whatever its sign or payload bits, and negative zero keeps its sign.
TEST(RegisterValue, ShowsSpecialAndShortFloatsReadably) {
  struct Case {
    ValueType type;
    std::vector<uint16_t> words;  // ABCD
    const char* text;
  };
  const Case cases[] = {
      {ValueType::kFloat32, {0x3DCC, 0xCCCD}, "0.1"},  // not 0.100000001
      {ValueType::kFloat32, {0x3FC0, 0x0000}, "1.5"},
      {ValueType::kFloat32, {0x8000, 0x0000}, "-0"},
      {ValueType::kFloat32, {0x7FC0, 0x0000}, "NaN"},
      {ValueType::kFloat32, {0xFFC0, 0x0001}, "NaN"},  // a negative, signalling-looking NaN
      {ValueType::kFloat32, {0x7F80, 0x0000}, "Inf"},
      {ValueType::kFloat32, {0xFF80, 0x0000}, "-Inf"},
      {ValueType::kFloat64, {0x3FB9, 0x9999, 0x9999, 0x999A}, "0.1"},
      {ValueType::kFloat64, {0x7FF8, 0x0000, 0x0000, 0x0000}, "NaN"},
      {ValueType::kFloat64, {0x4059, 0x0000, 0x0000, 0x0000}, "100"},
  };
  for (const Case& c : cases) {
    ValueFormat format;
    format.type = c.type;
    EXPECT_EQ(ToUtf8(RawValueText(c.words, format)), c.text);
  }
}

// The shown value is raw × scale + offset, followed by a space and the unit: 4000 × 0.01 - 20
// gives 20 bar, and 0xFF9C is -100, which gives -10 °C. For kUInt32, {0x0001, 0x0000} is 65536, so
// the first word is the high one here, and 65536 × 0.001 gives 65.536 kWh. An empty unit adds no
// space.
TEST(RegisterValue, ScalesNumbersAndShowsTheUnit) {
  struct Case {
    ValueType type;
    std::vector<uint16_t> words;
    double scale;
    double offset;
    const char* unit;
    const char* text;
  };
  const Case cases[] = {
      {ValueType::kInt16, {235}, 0.1, 0.0, "°C", "23.5 °C"},
      {ValueType::kInt16, {0xFF9C}, 0.1, 0.0, "°C", "-10 °C"},  // -100
      {ValueType::kUInt16, {3}, 0.1, 0.0, "", "0.3"},          // not 0.30000000000000004
      {ValueType::kUInt16, {4000}, 0.01, -20.0, "bar", "20 bar"},
      {ValueType::kUInt16, {7}, 1.0, 0.0, "rpm", "7 rpm"},
      {ValueType::kFloat32, {0x3FC0, 0x0000}, 2.0, 1.0, "V", "4 V"},
      {ValueType::kFloat32, {0x7FC0, 0x0000}, 2.0, 1.0, "V", "NaN V"},
      {ValueType::kHex, {0x00FF}, 0.1, 5.0, "V", "00ff"},  // not a number: no scale, no unit
      {ValueType::kUInt32, {0x0001, 0x0000}, 0.001, 0.0, "kWh", "65.536 kWh"},
  };
  for (const Case& c : cases) {
    ValueFormat format;
    format.type = c.type;
    format.scale = c.scale;
    format.offset = c.offset;
    format.unit = FromUtf8(c.unit);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ToUtf8(ValueText(c.words, format)), c.text);
  }
}

TEST(RegisterValue, EncodesTypedTextStrictlyAndTakesTheScaleBackOff) {
  struct Case {
    ValueType type;
    double scale;
    double offset;
    const char* text;
    std::vector<uint16_t> words;  // ABCD
    P problem;
  };
  const Case cases[] = {
      {ValueType::kInt16, 1, 0, "-32768", {0x8000}, P::kNone},
      {ValueType::kInt16, 1, 0, "32768", {}, P::kOutOfRange},  // one past: never wrapped
      {ValueType::kInt16, 1, 0, "-32769", {}, P::kOutOfRange},
      {ValueType::kUInt16, 1, 0, "65536", {}, P::kOutOfRange},
      {ValueType::kUInt16, 1, 0, "-1", {}, P::kOutOfRange},
      {ValueType::kUInt16, 1, 0, "12a", {}, P::kNotANumber},
      {ValueType::kUInt16, 1, 0, "", {}, P::kEmpty},
      {ValueType::kUInt16, 1, 0, "1.5", {}, P::kNotANumber},  // unscaled integers are whole
      {ValueType::kUInt32, 1, 0, "4294967296", {}, P::kOutOfRange},
      {ValueType::kInt64, 1, 0, "9223372036854775808", {}, P::kOutOfRange},
      {ValueType::kUInt64, 1, 0, "18446744073709551616", {}, P::kOutOfRange},
      {ValueType::kInt16, 0.1, 0, "23.5", {235}, P::kNone},
      {ValueType::kInt16, 0.1, 0, "-10", {0xFF9C}, P::kNone},
      {ValueType::kInt16, 0.1, 0, "23.46", {235}, P::kNone},  // the nearest raw value
      {ValueType::kInt16, 0.1, 0, "3276.8", {}, P::kOutOfRange},
      {ValueType::kUInt16, 0.01, -20, "20", {4000}, P::kNone},
      {ValueType::kUInt16, 0.01, -20, "-20.01", {}, P::kOutOfRange},  // raw -1
      {ValueType::kUInt16, 0.1, 0, "abc", {}, P::kNotANumber},
      {ValueType::kUInt64, 1e6, 0, "1e30", {}, P::kOutOfRange},
      {ValueType::kFloat32, 1, 0, "1e39", {}, P::kOutOfRange},
      {ValueType::kFloat32, 1, 0, "nan", {}, P::kNotANumber},
      {ValueType::kFloat32, 1e30, 0, "1e300", {}, P::kOutOfRange},  // raw 1e270
      {ValueType::kFloat32, 2, 1, "4", {0x3FC0, 0x0000}, P::kNone},
      {ValueType::kFloat64, 1e-300, 0, "1e300", {}, P::kOutOfRange},  // raw beyond double
      {ValueType::kBit, 1, 0, " ON ", {1}, P::kNone},
      {ValueType::kBit, 1, 0, "off", {0}, P::kNone},
      {ValueType::kBit, 1, 0, "2", {}, P::kNotANumber},
      {ValueType::kBit, 1, 0, "", {}, P::kEmpty},
  };
  for (const Case& c : cases) {
    ValueFormat format;
    format.type = c.type;
    format.scale = c.scale;
    format.offset = c.offset;
    SCOPED_TRACE(c.text);
    const EncodedValue got = EncodeValue(FromUtf8(c.text), format);
    EXPECT_EQ(got.problem, c.problem);
    EXPECT_EQ(got.words, c.words);
  }
}

// The width comes from registers: one hex register stops at ffff. Two hex registers put "1" in the
// second word. ASCII packs two characters per register with the first in the high byte and pads
// short text with zeros. Non-ASCII text and a tab are refused.
TEST(RegisterValue, EncodesHexBinaryAndTextWithinTheirWidth) {
  struct Case {
    ValueType type;
    int registers;
    const char* text;
    std::vector<uint16_t> words;
    P problem;
  };
  const Case cases[] = {
      {ValueType::kHex, 1, "ffff", {0xFFFF}, P::kNone},
      {ValueType::kHex, 1, "10000", {}, P::kOutOfRange},
      {ValueType::kHex, 1, "0x10", {}, P::kNotANumber},
      {ValueType::kHex, 2, "1", {0x0000, 0x0001}, P::kNone},
      {ValueType::kBinary, 1, "10000000000000001", {}, P::kOutOfRange},  // 17 digits
      {ValueType::kBinary, 1, "102", {}, P::kNotANumber},
      {ValueType::kAscii, 2, "abcd", {0x6162, 0x6364}, P::kNone},
      {ValueType::kAscii, 2, "abcde", {}, P::kOutOfRange},
      {ValueType::kAscii, 2, "a", {0x6100, 0x0000}, P::kNone},
      {ValueType::kAscii, 1, "\xC3\xA9", {}, P::kNotANumber},  // é is not ASCII
      {ValueType::kAscii, 1, "\t", {}, P::kNotANumber},
      {ValueType::kAscii, 1, "", {0x0000}, P::kNone},  // an empty text clears it
  };
  for (const Case& c : cases) {
    ValueFormat format;
    format.type = c.type;
    format.registers = c.registers;
    SCOPED_TRACE(c.text);
    const EncodedValue got = EncodeValue(FromUtf8(c.text), format);
    EXPECT_EQ(got.problem, c.problem);
    EXPECT_EQ(got.words, c.words);
  }
}

// Control and non-ASCII bytes show as \x escapes and a backslash is doubled. 0x410D shows as
// A\x0d, then 5C shows as two backslashes, and the zeros after it are dropped. In the second value
// the leading zero byte shows as \x00, while the trailing zeros are again dropped.
TEST(RegisterValue, ShowsTextControlBytesEscapedAndDropsTrailingNuls) {
  ValueFormat format;
  format.type = ValueType::kAscii;
  format.registers = 3;
  EXPECT_EQ(ToUtf8(RawValueText(std::vector<uint16_t>{0x410D, 0x5C00, 0x0000}, format)),
            "A\\x0d\\\\");
  EXPECT_EQ(ToUtf8(RawValueText(std::vector<uint16_t>{0x0041, 0xFF00, 0x0000}, format)),
            "\\x00A\\xff");
}

// Hex, bin and ascii take their width from registers: 3 is refused for hex, 0 for bin, and 126 for
// ascii while 125 passes. Fixed-width types ignore registers, so int16 with 7 passes. A scale of
// 0, NaN or infinity is refused.
TEST(RegisterValue, RefusesFormatsThatCannotHoldAValue) {
  struct Case {
    ValueType type;
    int registers;
    double scale;
    ValueFormatProblem problem;
  };
  const Case cases[] = {
      {ValueType::kHex, 3, 1, ValueFormatProblem::kBadWidth},
      {ValueType::kBinary, 0, 1, ValueFormatProblem::kBadWidth},
      {ValueType::kAscii, 126, 1, ValueFormatProblem::kBadWidth},
      {ValueType::kAscii, 125, 1, ValueFormatProblem::kNone},
      {ValueType::kInt16, 7, 1, ValueFormatProblem::kNone},  // its own width
      {ValueType::kInt16, 1, 0, ValueFormatProblem::kBadScale},
      {ValueType::kInt16, 1, NAN, ValueFormatProblem::kBadScale},
      {ValueType::kInt16, 1, INFINITY, ValueFormatProblem::kBadScale},
  };
  for (const Case& c : cases) {
    ValueFormat format;
    format.type = c.type;
    format.registers = c.registers;
    format.scale = c.scale;
    EXPECT_EQ(CheckValueFormat(format), c.problem);
  }
  // A value of the wrong width shows nothing rather than reading past it.
  ValueFormat int32;
  int32.type = ValueType::kInt32;
  EXPECT_EQ(RawValueText(std::vector<uint16_t>{1}, int32), u"");
  EXPECT_EQ(ValueText(std::vector<uint16_t>{1, 2, 3}, int32), u"");
}

// Type names must match exactly in lower case, while "cdab" is accepted as an order name and
// ByteOrderName gives it back in upper case.
TEST(RegisterValue, NamesTypesAndOrders) {
  for (const char* name : {"int16", "uint16", "int32", "uint32", "int64", "uint64", "float32",
                           "float64", "hex", "bin", "ascii", "bit"}) {
    const auto type = ValueTypeOfName(name);
    ASSERT_TRUE(type) << name;
    EXPECT_EQ(ValueTypeName(*type), name);
  }
  EXPECT_FALSE(ValueTypeOfName("Int16"));
  EXPECT_FALSE(ValueTypeOfName("float"));
  EXPECT_EQ(ByteOrderOfName("cdab"), ByteOrder::kCDAB);
  EXPECT_FALSE(ByteOrderOfName("ABDC"));
  EXPECT_EQ(ByteOrderName(ByteOrder::kDCBA), "DCBA");
}

// Both ends of the raw range are multiplied by the scale. A scale of 0.1 turns -32768–32767 into
// -3276.8–3276.7, and -1 swaps the ends to -32767–32768.
TEST(RegisterValue, NamesTheRangeItTakes) {
  ValueFormat format;
  format.type = ValueType::kInt16;
  EXPECT_EQ(ToUtf8(ValueRangeText(format)), "-32768–32767");
  format.scale = 0.1;
  EXPECT_EQ(ToUtf8(ValueRangeText(format)), "-3276.8–3276.7");
  format.scale = -1;  // a negative scale turns the range round
  EXPECT_EQ(ToUtf8(ValueRangeText(format)), "-32767–32768");
  // Resetting the whole format drops the earlier negative scale before the hex case.
  format = {};
  format.type = ValueType::kHex;
  format.registers = 2;
  EXPECT_EQ(ToUtf8(ValueRangeText(format)), "0–ffffffff");
}

// Each register is shown as four lower-case digits, with single spaces between registers and none
// at the end; no registers give empty text.
TEST(RegisterValue, ShowsRegistersAsHex) {
  EXPECT_EQ(RegistersHexText(std::vector<uint16_t>{0x00AB, 0xFFFF}), u"00ab ffff");
  EXPECT_EQ(RegistersHexText({}), u"");
}

}  // namespace
}  // namespace qelmor
