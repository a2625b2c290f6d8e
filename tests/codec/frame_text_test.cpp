// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/frame_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qelmor {
namespace {

struct Case {
  std::u16string text;
  FrameParse result;
  std::vector<uint8_t> bytes;
};

class ParseFrameTextTest : public testing::TestWithParam<Case> {};

TEST_P(ParseFrameTextTest, ReadsGroupsOfThree) {
  const ParsedFrame parsed = ParseFrameText(GetParam().text);
  EXPECT_EQ(parsed.result, GetParam().result);
  EXPECT_EQ(parsed.bytes, GetParam().bytes);
}

constexpr FrameParse kParsed = FrameParse::kParsed;
constexpr FrameParse kMalformed = FrameParse::kMalformedLength;
constexpr FrameParse kNotHex = FrameParse::kNotHex;

const std::vector<uint8_t> kRead = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0a};

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseFrameTextTest,
    testing::Values(Case{u"01 03 00 00 00 01 84 0a ", kParsed, kRead},  // 24 characters
                    Case{u"01 03 00 00 00 01 84 0a", kParsed,
                         kRead},  // 23: the last group lacks its space
                    Case{u"01 03 00 00 00 01 84 0A ", kParsed, kRead},  // either case
                    Case{u"", kParsed, {}}, Case{u"0", kMalformed, {}}, Case{u"01 0", kMalformed, {}},
                    Case{u"01,03", kParsed, {0x01, 0x03}},  // the separator is never examined
                    Case{u"01x03", kParsed, {0x01, 0x03}},
                    Case{u"1 2 3", kParsed, {0x00, 0x03}},  // a one-digit group "1 " gives 0
                    Case{u" 1 ", kParsed, {0x01}},  // a leading space leaves the digit on its right
                    Case{u"-1 ", kParsed, {0xFF}},  // low 8 bits of -1
                    Case{u"-- ", kParsed, {0x00}},  // minus signs only: nothing illegal, value 0
                    Case{u"01 0x ", kNotHex, {}}, Case{u"g0 ", kNotHex, {}}, Case{u"01 03 zz", kNotHex, {}},
                    Case{u"01 \u4e2d0 ", kNotHex, {}}));

TEST(LineBreaksAsSpaces, EachBreakIsOneSpace) {
  struct Break {
    std::u16string text, read;
  };
  for (const Break& c : {Break{u"01 03\r\n00 ", u"01 03 00 "}, Break{u"01 03\n00 ", u"01 03 00 "},
                         Break{u"01 03\r00 ", u"01 03 00 "}, Break{u"\n\r\n\r", u"   "},
                         Break{u"01 03 ", u"01 03 "}, Break{u"", u""}}) {
    EXPECT_EQ(LineBreaksAsSpaces(c.text), c.read);
  }
  // A frame pasted over two lines sends the same bytes as on one.
  EXPECT_EQ(ParseFrameText(LineBreaksAsSpaces(u"01 03 00 00\r\n00 01 84 0a")).bytes, kRead);
}

}  // namespace
}  // namespace qelmor
