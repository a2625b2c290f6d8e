// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/register_format.h"

#include <gtest/gtest.h>

#include <string>

namespace qelmor {
namespace {

// Format i must map to names[i]; values outside 0–8 give empty text rather than a name.
TEST(RegisterFormatName, ComboTextsInOrder) {
  const std::u16string_view names[] = {u"原始数据/Data",      u"16进制/HEX",  u"10进制/DEC",
                                       u"浮点数/Floating PT", u"长整数/LONG", u"64位长整数/64_LONG",
                                       u"无符号长整数/ULONG", u"整数/INT",    u"无符号整数/UINT"};
  for (int i = 0; i < kRegisterFormatCount; ++i) {
    EXPECT_EQ(RegisterFormatName(static_cast<RegisterFormat>(i)), names[i]) << i;
  }
  EXPECT_TRUE(RegisterFormatName(static_cast<RegisterFormat>(9)).empty());
  EXPECT_TRUE(RegisterFormatName(static_cast<RegisterFormat>(-1)).empty());
}

// The name becomes the instance's test name through the lambda at the end of the suite, so it must
// stay made of letters, digits and underscores.
struct Case {
  const char* name;
  std::u16string reply;
  RegisterFormat format;
  std::u16string text;
};

class DecodeReplyTest : public testing::TestWithParam<Case> {};

TEST_P(DecodeReplyTest, Decodes) {
  EXPECT_EQ(DecodeReply(GetParam().format, GetParam().reply), GetParam().text);
}

// 01 03 04 00 0a 00 0b and its CRC
const std::u16string kTwoRegisters = u"01 03 04 00 0a 00 0b 2a 37 ";

using F = RegisterFormat;
// With two registers the low register comes first for the wider formats: 000A then 000B read as
// Long is 0x000B000A, which is 720906, and FloatTen's 0000 4120 is 10.0. ULong rows expect the
// signed value. OddLong expects 0x56001234, which shows that the odd byte stays high for 4-byte
// formats. ShortLong's 5 bytes give two values, the second all zero.
INSTANTIATE_TEST_SUITE_P(
    Replies, DecodeReplyTest,
    testing::Values(Case{"Data", kTwoRegisters, F::Data, kTwoRegisters},
                    Case{"Hex", kTwoRegisters, F::Hex, u"000A 000B "},
                    Case{"Dec", kTwoRegisters, F::Dec, u"00010 00011 "},
                    Case{"Float", kTwoRegisters, F::FloatingPt, u"0.000000 "},
                    Case{"Long", kTwoRegisters, F::Long, u"720906 "},
                    Case{"Long64", kTwoRegisters, F::Long64, u"720906 "},
                    Case{"ULong", kTwoRegisters, F::ULong, u"720906 "},
                    Case{"Int", kTwoRegisters, F::Int, u"10 11 "},
                    Case{"UInt", kTwoRegisters, F::UInt, u"10 11 "},
                    Case{"FloatTen", u"01 03 04 00 00 41 20 ", F::FloatingPt, u"10.000000 "},
                    Case{"LongMin", u"01 03 04 00 00 80 00 ", F::Long, u"-2147483648 "},
                    Case{"ULongPrintsSigned", u"01 03 04 00 00 80 00 ", F::ULong, u"-2147483648 "},
                    Case{"ULongAllOnes", u"01 03 04 ff ff ff ff ", F::ULong, u"-1 "},
                    Case{"Long64One", u"01 03 08 00 01 00 00 00 00 00 00 ", F::Long64, u"1 "},
                    Case{"Long64MinusOne", u"01 03 08 ff ff ff ff ff ff ff ff ", F::Long64, u"-1 "},
                    Case{"Long64WordOrder", u"01 03 08 77 88 55 66 33 44 11 22 ", F::Long64,
                         u"1234605616436508552 "},
                    Case{"IntNegative", u"01 03 04 ff ff 80 00 ", F::Int, u"-1 -32768 "},
                    Case{"UIntHigh", u"01 03 04 ff ff 80 00 ", F::UInt, u"65535 32768 "},
                    Case{"DecFull", u"01 03 02 ff ff ", F::Dec, u"65535 "},
                    // an odd last byte becomes the low byte of a last register
                    Case{"OddHex", u"01 03 03 12 34 56 ", F::Hex, u"1234 0056 "},
                    Case{"OddDec", u"01 03 01 07 ", F::Dec, u"00007 "},
                    Case{"OddInt", u"01 03 03 12 34 ff ", F::Int, u"4660 255 "},
                    // the odd-byte move is for 2-byte formats only
                    Case{"OddLong", u"01 03 03 12 34 56 ", F::Long, u"1442845236 "},
                    // missing bytes count as 0
                    Case{"ShortReply", u"01 03 04 00 05 ", F::Hex, u"0005 0000 "},
                    Case{"ShortLong", u"01 03 05 00 01 00 00 00 ", F::Long, u"1 0 "},
                    Case{"ShortLong64", u"01 03 03 00 02 00 ", F::Long64, u"2 "},
                    Case{"CountOnly", u"01 03 02", F::UInt, u"0 "},
                    // an exception reply's CRC is decoded as data
                    Case{"Exception", u"01 83 02 c0 f1 ", F::Hex, u"C0F1 "},
                    Case{"NoData", u"01 03 00 ", F::Hex, u""}, Case{"Empty", u"", F::Hex, u""},
                    Case{"EmptyData", u"", F::Data, u""},
                    Case{"TooShortForCount", u"01 03 0", F::Dec, u""},
                    // a byte count that parses negative gives no data
                    Case{"NegativeCount", u"01 03 -f 01 02 ", F::Hex, u""},
                    Case{"IllegalCount", u"01 03 zz 01 02 ", F::Hex, u""},
                    Case{"IllegalDataByte", u"01 03 02 zz 01 ", F::Hex, u"0001 "},
                    // a one-digit piece "1 " reads as 0, " 1" as 1
                    Case{"SpacedPieces", u"01 03 02 1   1 ", F::Hex, u"0001 "},
                    Case{"UnknownFormat", kTwoRegisters, static_cast<F>(9), kTwoRegisters}),
    [](const auto& info) { return std::string(info.param.name); });

// A count of ff means 255 data bytes, which is 128 registers of 5 characters each, 640 in all. The
// single last byte 01 becomes register 0001. For Long64, the last of 32 values ends with bytes 01
// 00, giving 0x0100010101010101, which is 72058697861366017.
TEST(DecodeReply, LargestByteCount) {
  std::u16string reply = u"01 03 ff ";
  for (int i = 0; i < 255; ++i) reply += u"01 ";
  const std::u16string hex = DecodeReply(RegisterFormat::Hex, reply);
  EXPECT_EQ(hex.size(), 128u * 5);
  EXPECT_EQ(hex.substr(hex.size() - 10), u"0101 0001 ");
  const std::u16string long64 = DecodeReply(RegisterFormat::Long64, reply);
  // the last value has 7 data bytes and the zero byte after them
  EXPECT_EQ(long64.substr(long64.size() - 18), u"72058697861366017 ");
}

}  // namespace
}  // namespace qelmor
