// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/modbus_frame.h"
#include "codec/frame_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qelmor {
namespace {

// CRC-16/MODBUS bit by bit: reflected polynomial 0xA001, initial 0xFFFF.
uint16_t BitwiseCrc(const std::vector<uint8_t>& bytes) {
  // Each byte is XORed into the low byte, then each of eight right shifts XORs the polynomial in
  // when the bit shifted out was set; an empty buffer returns the initial 0xFFFF, as AppendCrc
  // gives for length 0.
  uint16_t crc = 0xFFFF;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

// Only the first four entries and the last of each table are compared; the random test below
// checks the tables as AppendCrc uses them.
TEST(Crc, TablesStartAsPublished) {
  EXPECT_EQ((std::vector<uint8_t>(kCrcLowByteTable.begin(), kCrcLowByteTable.begin() + 4)),
            (std::vector<uint8_t>{0x00, 0xC1, 0x81, 0x40}));
  EXPECT_EQ((std::vector<uint8_t>(kCrcHighByteTable.begin(), kCrcHighByteTable.begin() + 4)),
            (std::vector<uint8_t>{0x00, 0xC0, 0xC1, 0x01}));
  EXPECT_EQ(kCrcLowByteTable[255], 0x40);
  EXPECT_EQ(kCrcHighByteTable[255], 0x40);
}

TEST(Crc, MatchesTheBitwiseCrcOnRandomBuffers) {
  // A fixed seed makes every run draw the same buffers, with lengths from 0 to 299, so a failure
  // repeats.
  std::mt19937 random(20240611);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> bytes(random() % 300);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    const uint16_t expected = BitwiseCrc(bytes);
    const auto len = static_cast<uint16_t>(bytes.size());
    // The two CRC slots are filled with 0x5A first, so a CRC left unwritten fails unless it
    // happens to equal 0x5A5A.
    bytes.resize(bytes.size() + 2, 0x5A);
    AppendCrc(bytes.data(), len);
    // AppendCrc puts the low byte first, then the high; ASSERT ends the loop at the first mismatch
    // instead of reporting every round.
    ASSERT_EQ(bytes[len], expected & 0xFF) << "length " << len;
    ASSERT_EQ(bytes[len + 1], expected >> 8) << "length " << len;
  }
}

// The request 01 03 00 00 00 01 ends in 84 0A, low byte first; with no bytes the initial FFFF is
// written unchanged.
TEST(Crc, WorkedValues) {
  std::vector<uint8_t> read{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0, 0};
  AppendCrc(read.data(), 6);
  EXPECT_EQ(read[6], 0x84);
  EXPECT_EQ(read[7], 0x0A);

  uint8_t none[2] = {0, 0};
  AppendCrc(none, 0);
  EXPECT_EQ(none[0], 0xFF);
  EXPECT_EQ(none[1], 0xFF);
}

// A count of 0 gives empty text, with no trailing space.
TEST(FrameText, TwoLowerCaseDigitsAndASpacePerByte) {
  const uint8_t bytes[] = {0x01, 0xC0, 0x0A, 0xFF};
  EXPECT_EQ(FrameText(bytes, 4), u"01 c0 0a ff ");
  EXPECT_EQ(FrameText(bytes, 0), u"");
}

// Plain ints let cases pass values wider than a byte or a word, negative quantities and function
// codes outside the built set.
struct RequestCase {
  const char* name;
  int slave, function, address, quantity;
  std::u16string data, radix;
  std::u16string text;
};

class BuildRequestTest : public testing::TestWithParam<RequestCase> {};

TEST_P(BuildRequestTest, BuildsTheFrameText) {
  const auto& c = GetParam();
  // out starts as "previous" so a refused request shows as out left untouched, not as an empty
  // string.
  std::u16string out = u"previous";
  BuildRequest(out, c.slave, c.function, c.address, c.quantity, c.data, c.radix);
  EXPECT_EQ(out, c.text);
}

// The expected CRCs come from an independent CRC-16/MODBUS calculation.
INSTANTIATE_TEST_SUITE_P(
    Frames, BuildRequestTest,
    testing::Values(
        RequestCase{"ReadHolding", 1, 3, 0, 1, u"", u"16进制", u"01 03 00 00 00 01 84 0a "},
        RequestCase{"ReadCoils", 17, 1, 0x13, 0x25, u"", u"16进制", u"11 01 00 13 00 25 0e 84 "},
        // only the low 8 bits of each field
        RequestCase{"WideFields", 0x101, 3, 0x10203, 0x1000A, u"", u"16进制",
                    u"01 03 02 03 00 0a 34 75 "},
        RequestCase{"NegativeAddress", 1, 3, -1, 1, u"", u"16进制", u"01 03 ff ff 00 01 84 2e "},
        RequestCase{"CoilOn", 1, 5, 2, 99, u"0001", u"16进制", u"01 05 00 02 ff 00 2d fa "},
        RequestCase{"CoilOffFor0000", 1, 5, 2, 0, u"0000", u"16进制", u"01 05 00 02 00 00 6c 0a "},
        RequestCase{"CoilOffFor1", 1, 5, 2, 0, u"1", u"16进制", u"01 05 00 02 00 00 6c 0a "},
        RequestCase{"CoilOffForFF00", 1, 5, 2, 0, u"FF00", u"16进制", u"01 05 00 02 00 00 6c 0a "},
        RequestCase{"CoilOffFor0001Space", 1, 5, 2, 0, u"0001 ", u"16进制",
                    u"01 05 00 02 00 00 6c 0a "},
        RequestCase{"RegisterHex", 1, 6, 1, 0, u"0003", u"16进制", u"01 06 00 01 00 03 98 0b "},
        RequestCase{"RegisterDecimal", 1, 6, 1, 0, u"300", u"10进制", u"01 06 00 01 01 2c d8 47 "},
        RequestCase{"RegisterHexFor300", 1, 6, 1, 0, u"300", u"16进制",
                    u"01 06 00 01 03 00 d8 fa "},
        RequestCase{"RegisterOtherRadixIsHex", 1, 6, 1, 0, u"300", u"hex",
                    u"01 06 00 01 03 00 d8 fa "},
        RequestCase{"RegisterIllegalGivesZero", 1, 6, 1, 0, u"12G4", u"16进制",
                    u"01 06 00 01 00 00 d8 0a "},
        RequestCase{"RegisterNegative", 1, 6, 1, 0, u"-1", u"10进制", u"01 06 00 01 ff ff d9 ba "},
        RequestCase{"Coils10", 1, 15, 0x13, 10, u"CD01", u"16进制",
                    u"01 0f 00 13 00 0a 02 cd 01 72 cb "},
        RequestCase{"Coils8", 1, 15, 0, 8, u"ff", u"16进制", u"01 0f 00 00 00 08 01 ff be d5 "},
        // characters missing at the end of the data give 0
        RequestCase{"CoilsShortData", 1, 15, 0, 17, u"a", u"16进制",
                    u"01 0f 00 00 00 11 03 0a 00 00 bc 77 "},
        RequestCase{"CoilsNone", 1, 15, 0, 0, u"", u"16进制", u"01 0f 00 00 00 00 00 0b 3f "},
        RequestCase{"Registers2Of2", 1, 16, 0, 2, u"00010002", u"16进制",
                    u"01 10 00 00 00 02 04 00 01 00 02 23 ae "},
        RequestCase{"Registers4Of1", 1, 16, 0, 4, u"000a", u"16进制",
                    u"01 10 00 00 00 04 08 00 0a 00 0a 00 0a 00 0a 24 7e "},
        RequestCase{"Registers4Of4", 1, 16, 0, 4, u"7788556633441122", u"16进制",
                    u"01 10 00 00 00 04 08 77 88 55 66 33 44 11 22 3f a5 "},
        // 6 digits (Int24ToHex): one register, the low word only
        RequestCase{"Registers1Of6Digits", 1, 16, 0, 1, u"345612", u"16进制",
                    u"01 10 00 00 00 01 02 34 56 30 ae "},
        // quantity not a multiple of K: the rest stays zero
        RequestCase{"Registers3Of2", 1, 16, 0, 3, u"00010002", u"16进制",
                    u"01 10 00 00 00 03 06 00 01 00 02 00 00 7a 80 "},
        // K = 0 and K = 3 write no data
        RequestCase{"RegistersNoValue", 1, 16, 0, 2, u"12", u"16进制",
                    u"01 10 00 00 00 02 04 00 00 00 00 f3 af "},
        RequestCase{"RegistersThreeWords", 1, 16, 0, 3, u"000100020003", u"16进制",
                    u"01 10 00 00 00 03 06 00 00 00 00 00 00 e6 80 "},
        RequestCase{"RegistersNone", 1, 16, 0, 0, u"0001", u"16进制",
                    u"01 10 00 00 00 00 00 09 50 "},
        RequestCase{"ReadInputsNotBuilt", 1, 4, 0, 1, u"", u"16进制", u"previous"},
        RequestCase{"ReadDiscreteNotBuilt", 1, 2, 0, 1, u"", u"16进制", u"previous"},
        RequestCase{"ZeroNotBuilt", 1, 0, 0, 1, u"", u"16进制", u"previous"},
        // the code itself is compared, not its low 8 bits
        RequestCase{"WideCodeNotBuilt", 1, 0x103, 0, 1, u"", u"16进制", u"previous"},
        RequestCase{"NegativeCoilQuantityNotBuilt", 1, 15, 0, -8, u"", u"16进制", u"previous"},
        RequestCase{"NegativeRegisterQuantityNotBuilt", 1, 16, 0, -1, u"0001", u"16进制",
                    u"previous"},
        // beyond what the CRC's 16-bit count covers
        RequestCase{"HugeRegisterQuantityNotBuilt", 1, 16, 0, 40000, u"0001", u"16进制",
                    u"previous"},
        RequestCase{"HugeCoilQuantityNotBuilt", 1, 15, 0, 2147483647, u"", u"16进制", u"previous"}),
    [](const auto& info) { return std::string(info.param.name); });

// 200 registers from the one word 0001 repeat it 200 times: 7 header bytes, 400 data bytes and 2
// of CRC make 409, while the one-byte count keeps only 400 mod 256; the CRC still covers all 407
// bytes before it.
TEST(BuildRequest, RegisterByteCountWrapsAt256) {
  const auto frame = RequestBytes(1, 16, 0, 200, u"0001", u"16进制");
  ASSERT_EQ(frame.size(), 409u);
  EXPECT_EQ(frame[6], 144);  // 400 mod 256
  // k walks the 200 register pairs, bytes 7 to 406.
  for (size_t k = 7; k < 407; k += 2) {
    ASSERT_EQ(frame[k], 0x00);
    ASSERT_EQ(frame[k + 1], 0x01);
  }
  const std::vector<uint8_t> body(frame.begin(), frame.end() - 2);
  const uint16_t crc = BitwiseCrc(body);
  EXPECT_EQ(frame[407], crc & 0xFF);
  EXPECT_EQ(frame[408], crc >> 8);
}

// AppendCrc takes a 16-bit length, so the bytes before the CRC can be 65535 at most: 7 header
// bytes plus 32764 × 2 = 65528 data bytes is exactly that, 65537 with the CRC, and one more
// register is refused. For coils 65528 × 8 fills the same 65528 bytes, and one coil more needs
// another byte.
TEST(BuildRequest, LargestFramesTheCrcCovers) {
  EXPECT_EQ(RequestBytes(1, 16, 0, 32764, u"0001", u"16进制").size(), 65537u);
  EXPECT_TRUE(RequestBytes(1, 16, 0, 32765, u"0001", u"16进制").empty());
  EXPECT_EQ(RequestBytes(1, 15, 0, 65528 * 8, u"", u"16进制").size(), 65537u);
  EXPECT_TRUE(RequestBytes(1, 15, 0, 65528 * 8 + 1, u"", u"16进制").empty());
}

// Only functions 1, 3, 5, 6, 15 and 16 are built; every other code from -1 to 19 gives no bytes.
TEST(BuildRequest, BuiltFunctions) {
  for (int function = -1; function < 20; ++function) {
    const bool built = function == 1 || function == 3 || function == 5 || function == 6 ||
                       function == 15 || function == 16;
    EXPECT_EQ(IsBuiltFunction(function), built) << function;
    EXPECT_EQ(RequestBytes(1, function, 0, 1, u"0001", u"16进制").empty(), !built) << function;
  }
}

}  // namespace
}  // namespace qelmor
