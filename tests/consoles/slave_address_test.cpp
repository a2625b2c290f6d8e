// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/slave_address.h"

#include <gtest/gtest.h>

namespace qelmor {
namespace {

TEST(ParseSlaveId, RightToLeftWithWrapAndRestarts) {
  struct Case {
    std::u16string text;
    int32_t value;
    int invalid;
  };
  const Case cases[] = {
      {u"01", 1, 0},        {u"0A", 10, 0},    {u"ff", 255, 0}, {u"100", 256, 0},
      {u"G1", 0, 1},        {u"1G", 1, 1},     {u"", 0, 0},     {u"123456789", 0x23456789, 0},
      {u"FFFFFFFF", -1, 0}, {u"1G2", 0x10, 1}, {u"-1", 0, 1},   {u"7FFFFFFF", 0x7FFFFFFF, 0},
  };
  for (const Case& c : cases) {
    const SlaveIdParse parse = ParseSlaveId(c.text);
    EXPECT_EQ(parse.value, c.value) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(parse.invalid_count, c.invalid) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(ParseSlaveId, SaysWhatIsWrongWithTheText) {
  struct Case {
    std::u16string text, problem;
  };
  const std::u16string above =
      u"从机地址大于FF，只用低8位/Slave ID above FF: only its low 8 bits are used";
  const Case cases[] = {
      {u"01", u""},
      {u"ff", u""},
      {u"000000FF", u""},
      {u"", u""},
      {u"G1", u"数据非法：G 不是十六进制数字/Invalid data: G is not a hex digit"},
      {u"1 x", u"数据非法： x 不是十六进制数字/Invalid data:  x is not a hex digit"},
      {u"100", above},
      {u"100000000", above},  // wraps to 0
      {u"-1", u"数据非法：- 不是十六进制数字/Invalid data: - is not a hex digit"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseSlaveId(c.text).problem, c.problem) << std::string(c.text.begin(), c.text.end());
  }
}

}  // namespace
}  // namespace qelmor
