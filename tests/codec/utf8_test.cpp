// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace qelmor {
namespace {

TEST(Utf8, RoundTripsEveryPlane) {
  // Holds a one-byte ASCII letter, three-byte CJK characters, a two-byte é, and an emoji that is a
  // surrogate pair in UTF-16 and four bytes in UTF-8.
  const std::u16string text = u"A提示/Hint\u00e9\U0001F600";
  const std::string utf8 = ToUtf8(text);
  EXPECT_EQ(utf8, "A\xE6\x8F\x90\xE7\xA4\xBA/Hint\xC3\xA9\xF0\x9F\x98\x80");
  // Decoding the bytes must give back the very same UTF-16 text.
  EXPECT_EQ(FromUtf8(utf8), text);
}

// A lone high surrogate at the end, a lone low surrogate, and a high surrogate followed by a
// non-surrogate each become U+FFFD, bytes EF BF BD; the character after it is kept.
TEST(Utf8, UnpairedSurrogatesBecomeReplacement) {
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(std::u16string{char16_t{0xDC00}, u'a'}),
            "\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(ToUtf8(std::u16string{char16_t{0xD83D}, u'a'}),
            "\xEF\xBF\xBD"
            "a");
}

// Each malformed run decodes to exactly one U+FFFD. A sequence cut short gives up the ASCII byte
// that cut it, which is decoded as itself.
TEST(Utf8, MalformedSequencesBecomeReplacement) {
  struct Case {
    std::string utf8;
    std::u16string text;
  };
  for (const Case& c : {
           Case{"\x80", u"\uFFFD"},  // lone continuation byte
           Case{"\xFF"
                "a",
                u"\uFFFDa"},             // byte that starts nothing
           Case{"\xE6\x8F", u"\uFFFD"},  // cut at the end
           Case{"\xE6\x8F"
                "a",
                u"\uFFFDa"},                     // cut by an ASCII byte
           Case{"\xC0\xAF", u"\uFFFD"},          // overlong '/'
           Case{"\xED\xA0\x80", u"\uFFFD"},      // encoded surrogate
           Case{"\xF4\x90\x80\x80", u"\uFFFD"},  // above U+10FFFF
           Case{"", u""},
       }) {
    // The empty input decodes to empty text.
    EXPECT_EQ(FromUtf8(c.utf8), c.text);
  }
}

}  // namespace
}  // namespace qelmor
