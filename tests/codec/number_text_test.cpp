// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/number_text.h"
#include "codec/text_between.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace qelmor {
namespace {

// One parse case shared by the ParseNumber and ParseField suites: the text, its radix, the value
// expected and the flag expected afterwards.
struct ParseCase {
  std::u16string text;
  int radix;
  int32_t result;
  bool flag;  // the flag after the call, starting from the opposite value
};

class ParseNumberTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberTest, ReadsRightToLeftAndWraps) {
  const auto& c = GetParam();
  // Starting the flag at the opposite of the expected value lets the test tell a flag the call set
  // from one it left alone.
  bool ok = !c.flag;
  EXPECT_EQ(ParseNumber(c.text, c.radix, ok), c.result);
  EXPECT_EQ(ok, c.flag);
}

// The results wrap modulo 2^32: "FFFFFFFF" gives -1, hex "100000000" gives 0, and decimal
// 4294967297 gives 1. A minus sign negates what has been read to its right, so "1-2" gives -2 plus
// 1 at weight 10, which is 8, and "--5" gives 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseNumberTest,
    testing::Values(ParseCase{u"0a", 16, 10, true}, ParseCase{u"FfFf", 16, 0xFFFF, true},
                    ParseCase{u"0G", 16, 0, false}, ParseCase{u"0A", 10, 0, false},
                    ParseCase{u"123", 10, 123, true}, ParseCase{u"FFFFFFFF", 16, -1, true},
                    ParseCase{u"100000000", 16, 0, true}, ParseCase{u"4294967297", 10, 1, true},
                    // far past 2^32: the weight keeps wrapping, no overflow trap
                    ParseCase{u"99999999999999999999999999999999", 10, -1, true},
                    ParseCase{u"-5", 10, -5, true}, ParseCase{u"--5", 10, 5, true},
                    ParseCase{u"1-2", 10, 8, true}, ParseCase{u"-80000000", 16, INT32_MIN, true},
                    // a space is an illegal character for ParseNumber
                    ParseCase{u"1 2", 10, 0, false}, ParseCase{u"+1", 10, 0, false},
                    // the illegal check comes first, so a later digit cannot
                    // undo it
                    ParseCase{u"x1", 16, 0, false}));

// Text with no digits returns 0 and leaves the flag unchanged from either starting value, in both
// parsers.
TEST(ParseNumber, EmptyOrMinusOnlyLeavesTheFlagAlone) {
  for (const std::u16string text : {u"", u"-", u"---"}) {
    for (bool before : {true, false}) {
      bool ok = before;
      EXPECT_EQ(ParseNumber(text, 16, ok), 0);
      EXPECT_EQ(ok, before);
      ok = before;
      EXPECT_EQ(ParseField(text, 10, ok), 0);
      EXPECT_EQ(ok, before);
    }
  }
}

class ParseFieldTest : public testing::TestWithParam<ParseCase> {};

// Only the part after the last space is judged. So "G 1" reads 1 with the flag set, "1 G" fails,
// and "12 " reads 0 with the flag set. Unlike empty text, a lone space sets the flag to true.
TEST_P(ParseFieldTest, StopsAtTheLastSpace) {
  const auto& c = GetParam();
  bool ok = !c.flag;
  EXPECT_EQ(ParseField(c.text, c.radix, ok), c.result);
  EXPECT_EQ(ok, c.flag);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseFieldTest,
    testing::Values(ParseCase{u"0a", 16, 10, true}, ParseCase{u"0G", 16, 0, false},
                    ParseCase{u"0A", 10, 0, false}, ParseCase{u" ", 16, 0, true},
                    ParseCase{u"12 ", 16, 0, true}, ParseCase{u"12 34", 10, 34, true},
                    ParseCase{u"G 1", 16, 1, true}, ParseCase{u"1 G", 16, 0, false},
                    ParseCase{u" -7", 10, -7, true}, ParseCase{u"FFFFFFFF", 16, -1, true}));

// The value is 64-bit so that the table can hold INT32_MIN and other edge values before they are
// cast to int at the call.
struct HexCase {
  int64_t value;
  std::u16string text;
};

// Only the low 8 bits are kept, in upper case: -1 gives FF and 256 gives 00.
TEST(HexEncoders, ByteToHex2IsUpperCaseLowByte) {
  for (const HexCase& c : {HexCase{10, u"0A"}, HexCase{255, u"FF"}, HexCase{-1, u"FF"},
                           HexCase{256, u"00"}, HexCase{0, u"00"}, HexCase{INT32_MIN, u"00"}}) {
    EXPECT_EQ(ByteToHex2(static_cast<int>(c.value)), c.text) << c.value;
  }
}

// Only the low 16 bits are kept, in lower case: 70000 is 0x11170, so it gives 1170, and -65537 has
// the low word ffff.
TEST(HexEncoders, Int16ToHexIsLowerCaseLowWord) {
  for (const HexCase& c :
       {HexCase{10, u"000a"}, HexCase{-1, u"ffff"}, HexCase{70000, u"1170"},
        HexCase{-65536, u"0000"}, HexCase{-65537, u"ffff"}, HexCase{INT32_MIN, u"0000"},
        HexCase{INT32_MAX, u"ffff"}, HexCase{0xABCD, u"abcd"}}) {
    EXPECT_EQ(Int16ToHex(static_cast<int>(c.value)), c.text) << c.value;
  }
}

// The low 24 bits are printed as the low word followed by the high byte: 0x1234567 keeps 0x234567,
// which prints as 4567 then 23.
TEST(HexEncoders, Int24ToHexIsLowWordThenHighByte) {
  for (const HexCase& c :
       {HexCase{0x123456, u"345612"}, HexCase{-1, u"ffffff"}, HexCase{0x1234567, u"456723"},
        HexCase{0, u"000000"}, HexCase{-0x1000000, u"000000"}, HexCase{INT32_MIN, u"000000"},
        HexCase{INT32_MAX, u"ffffff"}}) {
    EXPECT_EQ(Int24ToHex(static_cast<int>(c.value)), c.text) << c.value;
  }
}

// Each 16-bit word is printed high digit first, but the words run from lowest to highest:
// 0x12345678 gives 5678 then 1234.
TEST(HexEncoders, MultiWordValuesPutTheLowestWordFirst) {
  EXPECT_EQ(UInt32ToHex(0x12345678), u"56781234");
  EXPECT_EQ(UInt32ToHex(0xABCD), u"abcd0000");
  EXPECT_EQ(UInt32ToHex(0xFFFFFFFF), u"ffffffff");
  EXPECT_EQ(UInt64ToHex(0x1122334455667788), u"7788556633441122");
  EXPECT_EQ(UInt64ToHex(1), u"0001000000000000");
  EXPECT_EQ(UInt64ToHex(UINT64_MAX), u"ffffffffffffffff");
}

// The expected texts fit four zeros placed before the number and then the last width characters
// being kept: 123 at width 5 goes 0000123 to 00123, and -5 at width 5 goes 0000-5 to 000-5. A
// width of zero or less gives empty text. In radix 16, -1 prints as its 32-bit pattern.
TEST(FormatPadded, PutsFourZerosInFrontAndKeepsTheLastWidth) {
  struct Case {
    int value, width, radix;
    std::u16string text;
  };
  for (const Case& c :
       {Case{123, 5, 10, u"00123"}, Case{65535, 5, 10, u"65535"}, Case{-5, 5, 10, u"000-5"},
        Case{-5, 10, 10, u"0000-5"}, Case{10, 4, 16, u"000A"}, Case{0xABCDE, 4, 16, u"BCDE"},
        Case{-1, 4, 16, u"FFFF"}, Case{-1, 12, 16, u"0000FFFFFFFF"}, Case{255, 4, 8, u"00FF"},
        Case{7, 0, 10, u""}, Case{7, -3, 10, u""}, Case{INT32_MIN, 20, 10, u"0000-2147483648"}}) {
    EXPECT_EQ(FormatPadded(c.value, c.width, c.radix), c.text)
        << c.value << " " << c.width << " " << c.radix;
  }
}

TEST(WordsToFloatText, ComputesInSinglePrecision) {
  struct Case {
    int high, low;
    std::u16string text;
  };
  // Exponent field 255 prints as an infinity carrying the sign bit, even for NaN bit patterns such
  // as 7FC0 0000.
  for (const Case& c : {
           Case{0x4120, 0x0000, u"10.000000"},
           Case{0x3F80, 0x0000, u"1.000000"},
           Case{0xC020, 0x0000, u"-2.500000"},
           Case{0x3DCC, 0xCCCD, u"0.100000"},
           Case{0x4049, 0x0FDB, u"3.141593"},
           Case{0x7F7F, 0xFFFF, u"340282346638528859811704183484516925440.000000"},
           // exponent field 0 keeps the implicit 1: a tiny value, signed
           Case{0x0000, 0x0000, u"0.000000"},
           Case{0x8000, 0x0000, u"-0.000000"},
           Case{0x007F, 0xFFFF, u"0.000000"},
           // exponent field 255: an infinity of the sign bit, NaN patterns too
           Case{0x7F80, 0x0000, u"inf"},
           Case{0xFF80, 0x0000, u"-inf"},
           Case{0x7FC0, 0x0000, u"inf"},
           Case{0xFFFF, 0xFFFF, u"-inf"},
       }) {
    EXPECT_EQ(WordsToFloatText(c.high, c.low), c.text) << std::hex << c.high << " " << c.low;
  }
}

// For exponent fields 1 to 254 the text is printf's "%f" of the IEEE-754
// single whose bits are high word : low word.
TEST(WordsToFloatText, MatchesPrintfOfTheIeeeSingle) {
  // The fixed seed makes the same 20000 bit patterns come up on every run, so a failure can be
  // reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    const auto bits = static_cast<uint32_t>(random());
    const uint32_t exponent = (bits >> 23) & 0xFF;
    // Exponent fields 0 and 255 are skipped because the previous test shows they are not shown as
    // IEEE-754 values.
    if (exponent == 0 || exponent == 255) continue;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%f", static_cast<double>(std::bit_cast<float>(bits)));
    const std::u16string text =
        WordsToFloatText(static_cast<int>(bits >> 16), static_cast<int>(bits & 0xFFFF));
    // ASSERT stops at the first mismatch instead of reporting up to 20000 of them; the failing
    // bits are printed in hex.
    ASSERT_EQ(std::string(text.begin(), text.end()), expected) << std::hex << bits;
  }
}

TEST(WordsToFloatText, UsesOnlyTheLow16BitsOfEachWord) {
  // 0x14120 keeps its low 16 bits, 0x4120, and -0x10000 keeps 0x0000, giving the bits of 10.0.
  EXPECT_EQ(WordsToFloatText(0x14120, -0x10000), u"10.000000");
}

// The first argument is the lowest word: (0x7788, 0x5566, 0x3344, 0x1122) is 0x1122334455667788,
// which is 1234605616436508552.
TEST(WordsToInt64Text, IsSignedAndLowestWordFirst) {
  EXPECT_EQ(WordsToInt64Text(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF), u"-1");
  EXPECT_EQ(WordsToInt64Text(1, 0, 0, 0), u"1");
  EXPECT_EQ(WordsToInt64Text(0, 0, 0, 0x8000), u"-9223372036854775808");
  EXPECT_EQ(WordsToInt64Text(0xFFFF, 0xFFFF, 0xFFFF, 0x7FFF), u"9223372036854775807");
  EXPECT_EQ(WordsToInt64Text(0x7788, 0x5566, 0x3344, 0x1122), u"1234605616436508552");
}

TEST(TextBetween, ClampsLikeMid) {
  struct Case {
    std::u16string text, open, close, result;
  };
  // The part starts one character after the first character of the first opening and ends at the
  // first closing. In "a((b))" the opening is at index 1 and the closing at index 4, which gives
  // "(b".
  for (const Case& c : {
           Case{u"ab(cd)ef", u"(", u")", u"cd"},
           Case{u"abcd)ef", u"(", u")", u"abcd"},  // no opening: all before the closing
           Case{u"ab(cdef", u"(", u")", u""},      // no closing: empty
           Case{u"ab)c(d", u"(", u")", u""},       // closing first: empty
           Case{u"abc", u"(", u")", u""},
           Case{u"()", u"(", u")", u""},
           Case{u"a((b))", u"(", u")", u"(b"},
           // the part starts one after the opening's first character
           Case{u"x<<y>>", u"<<", u">>", u"<y"},
           Case{u"", u"(", u")", u""},
       }) {
    EXPECT_EQ(TextBetween(c.text, c.open, c.close), c.result);
  }
}

// Only the first and last characters of the pair are used, so "(x)" acts as "()", and an empty
// pair gives empty text.
TEST(TextBetweenPair, UsesFirstAndLastCharacterOfThePair) {
  EXPECT_EQ(TextBetweenPair(u"$(AA)M", u"()"), u"AA");
  EXPECT_EQ(TextBetweenPair(u"x[12]y", u"[]"), u"12");
  EXPECT_EQ(TextBetweenPair(u"{a}", u"{}"), u"a");
  EXPECT_EQ(TextBetweenPair(u"abc)d", u"()"), u"abc");
  EXPECT_EQ(TextBetweenPair(u"a(b)c", u"(x)"), u"b");
  EXPECT_EQ(TextBetweenPair(u"a(b)c", u""), u"");
}

}  // namespace
}  // namespace qelmor
