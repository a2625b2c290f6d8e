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

}  // namespace
}  // namespace qelmor
