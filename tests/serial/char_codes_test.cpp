// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "serial/char_codes.h"

namespace qelmor {
namespace {

// Printable ASCII 0x20 to 0x7E passes, except the twelve listed characters. Every other code in
// the loop over all 128 gives 0x2A and clears ok.
TEST(CharToByte, WhitelistOverTheWholeAsciiRange) {
  const std::u16string refused_printables = u"&'()*=@\\^_`~";
  for (char16_t c = 0; c < 0x80; ++c) {
    const bool expected =
        c >= 0x20 && c < 0x7F && refused_printables.find(c) == std::u16string::npos;
    bool ok = true;
    const uint8_t byte = CharToByte(std::u16string(1, c), 0, ok);
    EXPECT_EQ(ok, expected) << "character 0x" << std::hex << int(c);
    EXPECT_EQ(byte, expected ? c : 0x2A) << "character 0x" << std::hex << int(c);
  }
}

TEST(CharToByte, EverythingAboveAsciiIsRefused) {
  for (char16_t c : {u'\u0080', u'\u00ff', u'\u4e2d', u'\uff21', u'\uffb0', u'\uffff'}) {
    bool ok = true;
    EXPECT_EQ(CharToByte(std::u16string(1, c), 0, ok), 0x2A);
    EXPECT_FALSE(ok);
  }
}

// ok is only ever cleared, never set, so one flag can gather a whole command's result. An index
// past the end is refused like an illegal character.
TEST(CharToByte, FlagIsOnlyEverClearedAndIndexIsHonoured) {
  const std::u16string text = u"aB(";
  bool ok = false;
  EXPECT_EQ(CharToByte(text, 0, ok), 'a');  // no case folding
  EXPECT_FALSE(ok);                         // a legal character does not set it
  ok = true;
  EXPECT_EQ(CharToByte(text, 1, ok), 'B');
  EXPECT_TRUE(ok);
  EXPECT_EQ(CharToByte(text, 2, ok), 0x2A);
  EXPECT_FALSE(ok);
  ok = true;
  EXPECT_EQ(CharToByte(text, 3, ok), 0x2A);  // past the end
  EXPECT_FALSE(ok);
}

// Bytes 0x80 and up become 0xFF80 to 0xFFFF, as a signed char widened to 16 bits would. Lower
// bytes keep their value.
TEST(ReplyCharOfByte, SignExtendsTheHighHalf) {
  EXPECT_EQ(ReplyCharOfByte(0x00), u'\0');
  EXPECT_EQ(ReplyCharOfByte(0x7F), u'\x7f');
  EXPECT_EQ(ReplyCharOfByte(0x80), u'\uff80');
  EXPECT_EQ(ReplyCharOfByte(0xB0), u'\uffb0');
  EXPECT_EQ(ReplyCharOfByte(0xFF), u'\uffff');
}

}  // namespace
}  // namespace qelmor
