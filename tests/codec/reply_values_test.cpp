// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/reply_values.h"

#include <gtest/gtest.h>

#include <vector>

#include "codec/utf8.h"

namespace qelmor {
namespace {

using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint16_t>;

TEST(ReplyValues, TakesTheRegistersWithinTheByteCount) {
  EXPECT_EQ(ReplyRegisters(Bytes{1, 3, 4, 0x12, 0x34, 0xAB, 0xCD, 0xCC, 0xCC}),
            (Words{0x1234, 0xABCD}));
  // A byte count larger than the bytes there: only whole registers before the CRC.
  EXPECT_EQ(ReplyRegisters(Bytes{1, 3, 8, 0x12, 0x34, 0xAB, 0xCC, 0xCC}), (Words{0x1234}));
  EXPECT_EQ(ReplyRegisters(Bytes{1, 3, 0, 0xCC}), Words{});
  EXPECT_EQ(ReplyRegisters(Bytes{}), Words{});
}

TEST(ReplyValues, TakesTheBitsFirstCoilFirst) {
  // 10 coils: 0xCD = 1100 1101, 0x01: coil 8 on.
  EXPECT_EQ(ReplyBits(Bytes{1, 1, 2, 0xCD, 0x01, 0xCC, 0xCC}, 10),
            (Words{1, 0, 1, 1, 0, 0, 1, 1, 1, 0}));
  EXPECT_EQ(ReplyBits(Bytes{1, 1, 1, 0xFF, 0xCC, 0xCC}, 10).size(), 8U);
}

TEST(ReplyValues, ReadsTheRegistersAsValuesOfTheType) {
  ValueFormat int32;
  int32.type = ValueType::kInt32;
  int32.order = ByteOrder::kCDAB;
  EXPECT_EQ(ToUtf8(TypedValuesText(Words{0xFFFF, 0xFFFF, 0x0001, 0x0000, 0x0005}, int32)),
            "-1 1");  // the fifth register is not a whole value
  ValueFormat text;
  text.type = ValueType::kAscii;
  text.registers = 2;
  EXPECT_EQ(ToUtf8(TypedValuesText(Words{0x4869, 0x2100}, text)), "Hi!");
}

}  // namespace
}  // namespace qelmor
