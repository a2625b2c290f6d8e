// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/typed_float.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace qelmor {
namespace {

using P = TypedNumberProblem;

// The cases require the whole text, apart from spaces around it, to be one decimal or hex-float
// number. Infinities, NaN, commas and full-width digits are refused as not a number. A finite
// value past the float's largest magnitude is out of range, and one below its smallest becomes
// zero.
TEST(ParseTypedFloat, TakesWhatANumberIsAndRefusesTheRest) {
  struct Case {
    std::u16string text;
    float value;
    P problem;
  };
  // 3.4028235E38 is a little above FLT_MAX but rounds to it, so it is accepted. 3.4028236E38
  // rounds past it and is out of range, so the limit is checked on the rounded float, not on the
  // text.
  const Case cases[] = {
      {u"1.5", 1.5F, P::kNone},
      {u"-2.5", -2.5F, P::kNone},
      {u"+3", 3.0F, P::kNone},
      {u" 3.14\t", 3.14F, P::kNone},
      {u".5", 0.5F, P::kNone},
      {u"2.", 2.0F, P::kNone},
      {u"1e3", 1000.0F, P::kNone},
      {u"-1E-3", -0.001F, P::kNone},
      {u"0x1.8p1", 3.0F, P::kNone},
      {u"3.4028235E38", FLT_MAX, P::kNone},  // rounds to the largest
      {u"-3.4028235E38", -FLT_MAX, P::kNone},
      {u"1e-50", 0.0F, P::kNone},   // below single precision: 0
      {u"1e-400", 0.0F, P::kNone},  // below double too
      {u"", 0.0F, P::kEmpty},
      {u"  ", 0.0F, P::kEmpty},
      {u"3,14", 0.0F, P::kNotANumber},  // was read as 3
      {u"abc", 0.0F, P::kNotANumber},   // was read as 0
      {u"1.5x", 0.0F, P::kNotANumber},
      {u"inf", 0.0F, P::kNotANumber},
      {u"-infinity", 0.0F, P::kNotANumber},
      {u"nan", 0.0F, P::kNotANumber},
      {u"--1", 0.0F, P::kNotANumber},
      {u"+-1", 0.0F, P::kNotANumber},
      {u".", 0.0F, P::kNotANumber},
      {u"-", 0.0F, P::kNotANumber},
      {u"e5", 0.0F, P::kNotANumber},
      {u"0x", 0.0F, P::kNotANumber},
      {u"1 2", 0.0F, P::kNotANumber},
      {u"１", 0.0F, P::kNotANumber},    // a full-width digit
      {u"1e39", 0.0F, P::kOutOfRange},  // was an infinity
      {u"-1e39", 0.0F, P::kOutOfRange},
      {u"3.4028236E38", 0.0F, P::kOutOfRange},
      {u"1e400", 0.0F, P::kOutOfRange},
      {u"0x1p128", 0.0F, P::kOutOfRange},
  };
  for (const Case& c : cases) {
    const TypedFloat got = ParseTypedFloat(c.text);
    // Labels a failing case with its text, each char16_t narrowed to a char, which reads correctly
    // only for ASCII texts.
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(got.problem, c.problem);
    // Refused cases are checked for their problem alone, whatever value comes back.
    if (c.problem == P::kNone) {
      // Exact equality holds only if the parser rounds each text to the same float as the compiler
      // rounds the literal, e.g. 3.14F.
      EXPECT_EQ(got.value, c.value);
    }
  }
}

// The double parser uses the same grammar with double's limits: 1e39 is accepted here though out
// of range for float, 1e309 is out of range, and 1e-400 still becomes zero.
TEST(ParseTypedDouble, TakesWhatDoubleHoldsAndTheSameTextsAsFloat) {
  struct Case {
    std::u16string text;
    double value;
    P problem;
  };
  const Case cases[] = {
      {u"1e39", 1e39, P::kNone},  // beyond single precision, within double
      {u"-0.1", -0.1, P::kNone},
      {u"1.7976931348623157e308", DBL_MAX, P::kNone},
      {u"1e309", 0.0, P::kOutOfRange},
      {u"1e-400", 0.0, P::kNone},
      {u"nan", 0.0, P::kNotANumber},
      {u"1,5", 0.0, P::kNotANumber},
      {u"", 0.0, P::kEmpty},
  };
  for (const Case& c : cases) {
    const TypedDouble got = ParseTypedDouble(c.text);
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(got.problem, c.problem);
    // As for float, a value is promised only for an accepted text.
    if (c.problem == P::kNone) {
      EXPECT_EQ(got.value, c.value);
    }
  }
}

}  // namespace
}  // namespace qelmor
