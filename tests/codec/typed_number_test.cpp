// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/typed_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace qelmor {
namespace {

using P = TypedNumberProblem;

// One case: the text, its radix, the inclusive bounds it must fall within, and the expected value
// or problem.
struct TypedCase {
  std::u16string text;
  int radix;
  int64_t min;
  int64_t max;
  int64_t value;
  P problem;
};

// Parameterised so that each case below is run and reported as its own test.
class TypedNumberTest : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedNumberTest, ReadsWholeAndNeverWraps) {
  const auto& c = GetParam();
  // The bounds are int64_t, so the same parser serves a byte, a 32-bit value and the full 64-bit
  // range.
  const TypedNumber got = ParseTypedNumber(c.text, c.radix, c.min, c.max);
  EXPECT_EQ(got.problem, c.problem);
  // A value is promised only when the text is accepted.
  if (c.problem == P::kNone) {
    EXPECT_EQ(got.value, c.value);
  }
}

constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();

// Spaces around the text are trimmed (" 0A " gives 10), while a 0x prefix, a doubled sign or a
// sign inside the digits makes it not a number. A value past the bounds is out of range and never
// wrapped: "1FF" is 511, above 255. A run of digits too long for 64 bits is also out of range,
// unless a non-digit follows it, which makes it not a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedNumberTest,
    testing::Values(
        // a slave address: 00-FF, longer values refused rather than cut
        TypedCase{u"01", 16, 0, 255, 1, P::kNone}, TypedCase{u"ff", 16, 0, 255, 255, P::kNone},
        TypedCase{u"100", 16, 0, 255, 0, P::kOutOfRange},
        TypedCase{u"1FF", 16, 0, 255, 0, P::kOutOfRange}, TypedCase{u"", 16, 0, 255, 0, P::kEmpty},
        TypedCase{u"  ", 16, 0, 255, 0, P::kEmpty}, TypedCase{u"GG", 16, 0, 255, 0, P::kNotANumber},
        TypedCase{u"0x10", 16, 0, 255, 0, P::kNotANumber},
        TypedCase{u"-1", 16, 0, 255, 0, P::kNotANumber},
        TypedCase{u"99999999999999999999", 16, 0, 255, 0, P::kOutOfRange},
        TypedCase{u" 0A ", 16, 0, 255, 10, P::kNone},
        // a register value in decimal
        TypedCase{u"65535", 10, 0, 65535, 65535, P::kNone},
        TypedCase{u"65536", 10, 0, 65535, 0, P::kOutOfRange},
        TypedCase{u"70000", 10, 0, 65535, 0, P::kOutOfRange},
        TypedCase{u"3.5", 10, 0, 65535, 0, P::kNotANumber},
        TypedCase{u"abc", 10, 0, 65535, 0, P::kNotANumber},
        TypedCase{u"-", 10, -5, 5, 0, P::kNotANumber},
        TypedCase{u"--5", 10, -5, 5, 0, P::kNotANumber},
        TypedCase{u"1-2", 10, -50, 50, 0, P::kNotANumber}, TypedCase{u"+5", 10, -5, 5, 5, P::kNone},
        TypedCase{u"-5", 10, -5, 5, -5, P::kNone}, TypedCase{u"1 2", 10, 0, 100, 0, P::kNotANumber},
        // signed 32-bit: one past each end
        TypedCase{u"2147483647", 10, INT32_MIN, INT32_MAX, INT32_MAX, P::kNone},
        TypedCase{u"2147483648", 10, INT32_MIN, INT32_MAX, 0, P::kOutOfRange},
        TypedCase{u"-2147483649", 10, INT32_MIN, INT32_MAX, 0, P::kOutOfRange},
        // the ends of 64 bits, and one past them
        TypedCase{u"9223372036854775807", 10, kI64Min, kI64Max, kI64Max, P::kNone},
        TypedCase{u"-9223372036854775808", 10, kI64Min, kI64Max, kI64Min, P::kNone},
        TypedCase{u"9223372036854775808", 10, kI64Min, kI64Max, 0, P::kOutOfRange},
        TypedCase{u"-9223372036854775809", 10, kI64Min, kI64Max, 0, P::kOutOfRange},
        // a non-digit after an overflow is still named as such
        TypedCase{u"999999999999999999999x", 10, 0, 10, 0, P::kNotANumber},
        // full-width digits are not digits
        TypedCase{u"１", 10, 0, 10, 0, P::kNotANumber}));

// The unsigned parser takes only an upper bound, so it reaches 2^64-1, which the int64_t bounds
// above cannot hold.
TEST(TypedUnsigned, TakesTheWholeUnsignedRange) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  EXPECT_EQ(ParseTypedUnsigned(u"18446744073709551615", 10, kMax).value, kMax);
  EXPECT_EQ(ParseTypedUnsigned(u"FFFFFFFFFFFFFFFF", 16, kMax).value, kMax);
  // One past the top in each radix: 2^64 in decimal, and 1 followed by sixteen zeros, 17 hex
  // digits, in hex.
  EXPECT_EQ(ParseTypedUnsigned(u"18446744073709551616", 10, kMax).problem, P::kOutOfRange);
  EXPECT_EQ(ParseTypedUnsigned(u"10000000000000000", 16, kMax).problem, P::kOutOfRange);
  // A minus sign is not a number here, not a value out of range.
  EXPECT_EQ(ParseTypedUnsigned(u"-1", 10, kMax).problem, P::kNotANumber);
  EXPECT_EQ(ParseTypedUnsigned(u"", 10, kMax).problem, P::kEmpty);
  // 0x1A2B3C is 1715004, above the 0xFFFF bound, so a bound below 2^64-1 is honoured too.
  EXPECT_EQ(ParseTypedUnsigned(u"1A2B3C", 16, 0xFFFF).problem, P::kOutOfRange);
}

// The digits are written in the given radix; the fourth argument pads each end to that many
// digits, so 0 and 255 in hex become 00 and FF. The ends are joined by an en dash.
TEST(RangeText, NamesTheRangeInTheRadixTyped) {
  EXPECT_EQ(RangeText(0, 255, 16, 2), u"00–FF");
  EXPECT_EQ(RangeText(0, 65535, 10), u"0–65535");
  EXPECT_EQ(RangeText(INT32_MIN, INT32_MAX, 10), u"-2147483648–2147483647");
  // The lowest int64_t is written in full, with its sign.
  EXPECT_EQ(RangeText(kI64Min, 0, 10), u"-9223372036854775808–0");
}

}  // namespace
}  // namespace qelmor
