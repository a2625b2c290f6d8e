// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/slave_address.h"

#include <gtest/gtest.h>

namespace qelmor {
namespace {

// Narrows each UTF-16 unit to a char for failure output; this is meaningful only for the ASCII
// inputs.
std::string Show(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

// The address is hex from 00 to FF in either case, and leading zeros are dropped. A value above FF
// is refused rather than reduced to its low byte. Empty text gives no address. invalid_count
// counts the characters that are not hex digits: "x-y" has three, and a leading space counts as
// one. A problem is reported exactly when no address is returned.
TEST(ParseSlaveId, TakesOnlyAWholeAddressFrom00ToFF) {
  struct Case {
    std::u16string text;
    std::optional<int> address;
    int invalid;
  };
  const Case cases[] = {
      {u"01", 1, 0},
      {u"0A", 10, 0},
      {u"ff", 255, 0},
      {u"FF", 255, 0},
      {u"000000FF", 255, 0},  // leading zeros change nothing
      {u"0", 0, 0},           // the broadcast address, typed on purpose
      // Never cut to the low byte: 100 was broadcast 00, 1FF was FF.
      {u"100", std::nullopt, 0},
      {u"1FF", std::nullopt, 0},
      {u"FFFFFFFF", std::nullopt, 0},
      {u"12345678901234567890", std::nullopt, 0},
      // An empty edit is not the broadcast address.
      {u"", std::nullopt, 0},
      {u"G1", std::nullopt, 1},
      {u"1G", std::nullopt, 1},
      {u"1G2", std::nullopt, 1},
      {u"-1", std::nullopt, 1},
      {u" 05", std::nullopt, 1},
      {u"x-y", std::nullopt, 3},
  };
  for (const Case& c : cases) {
    const SlaveIdParse parse = ParseSlaveId(c.text);
    EXPECT_EQ(parse.address, c.address) << Show(c.text);
    EXPECT_EQ(parse.invalid_count, c.invalid) << Show(c.text);
    EXPECT_EQ(parse.problem.empty(), c.address.has_value()) << Show(c.text);
  }
}

// A bad-character message quotes every offending character in order, a space included, which is
// why "1 x" shows " x". Too large and empty input each get their own message, and every message
// names the 00–FF range.
TEST(ParseSlaveId, SaysWhatIsWrongAndNamesTheRange) {
  struct Case {
    std::u16string text, problem;
  };
  const Case cases[] = {
      {u"01", u""},
      {u"G1",
       u"数据非法：G 不是十六进制数字，有效范围是 00–FF/Invalid data: G is not a hex digit; "
       u"valid range 00–FF"},
      {u"1 x",
       u"数据非法： x 不是十六进制数字，有效范围是 00–FF/Invalid data:  x is not a hex digit; "
       u"valid range 00–FF"},
      {u"100", u"数据超出范围：有效范围是 00–FF/Out of range: valid range 00–FF"},
      {u"", u"没有输入数据：有效范围是 00–FF/Nothing entered: valid range 00–FF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseSlaveId(c.text).problem, c.problem) << Show(c.text);
  }
}

}  // namespace
}  // namespace qelmor
