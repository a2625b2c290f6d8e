// SPDX-License-Identifier: GPL-3.0-or-later
// Modbus slaves, spoken to with hand-made frames over the real pseudo-terminal.

#include <gtest/gtest.h>

#include "line_fixture.h"
#include "sim/crc16.h"

namespace qelmor::sim::testing {
namespace {

using ModbusTest = LineTest;

// Parses two-digit hex bytes separated by single spaces; the step of 3 skips each space, and the
// loop runs while i < size, so a lone trailing digit is read as well.
Bytes Hex(std::string_view text) {
  Bytes bytes;
  for (std::size_t i = 0; i + 1 < text.size() + 1; i += 3) {
    bytes.push_back(static_cast<uint8_t>(std::stoul(std::string(text.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

// The standard CRC-16/MODBUS check value for ASCII 123456789 is 0x4B37, empty input gives the
// initial 0xFFFF, and the CRC is appended low byte first (84 0a).
TEST(ModbusCrc, MatchesKnownValues) {
  const Bytes check = ToBytes("123456789");
  EXPECT_EQ(ModbusCrc(check.data(), check.size()), 0x4B37);
  EXPECT_EQ(ModbusCrc(nullptr, 0), 0xFFFF);
  Bytes frame = Hex("01 03 00 00 00 01");
  AppendModbusCrc(frame);
  EXPECT_EQ(frame, Hex("01 03 00 00 00 01 84 0a"));
  EXPECT_TRUE(HasValidModbusCrc(frame.data(), frame.size()));
  // Any changed byte fails validation.
  frame[2] = 1;
  EXPECT_FALSE(HasValidModbusCrc(frame.data(), frame.size()));
}

// Holding register n starts at value n, as the read of 10 to 12 shows.
TEST_F(ModbusTest, ReadsTheFourTables) {
  // The textbook frame, CRC and all, as a user would type it.
  EXPECT_EQ(Request(Hex("01 03 00 00 00 01 84 0a"), 7), Hex("01 03 02 00 00 b8 44"));
  EXPECT_EQ(Request(WithCrc({1, 3, 0x00, 0x0A, 0x00, 0x03}), 11),
            WithCrc({1, 3, 6, 0x00, 0x0A, 0x00, 0x0B, 0x00, 0x0C}));
  EXPECT_EQ(Request(WithCrc({1, 4, 0x00, 0x02, 0x00, 0x01}), 7), WithCrc({1, 4, 2, 0x80, 0x02}));
  // Coils 0..9: odd ones on. Discrete inputs 0..7: multiples of 3 on.
  EXPECT_EQ(Request(WithCrc({1, 1, 0x00, 0x00, 0x00, 0x0A}), 7), WithCrc({1, 1, 2, 0xAA, 0x02}));
  EXPECT_EQ(Request(WithCrc({1, 2, 0x00, 0x00, 0x00, 0x08}), 6), WithCrc({1, 2, 1, 0x49}));
  // The last entries of a table are in range.
  EXPECT_EQ(Request(WithCrc({1, 3, 0x27, 0x0E, 0x00, 0x02}), 9),
            WithCrc({1, 3, 4, 0x27, 0x0E, 0x27, 0x0F}));
}

TEST_F(ModbusTest, WritesAndReadsBack) {
  // Function 6 answers with an echo of the request.
  const Bytes write_register = Hex("01 06 00 01 00 03 98 0b");
  // The write is checked both by the echo and by the register's new value.
  EXPECT_EQ(Request(write_register, 8), write_register);
  EXPECT_EQ(slave_->holding_register(1), 3);

  const Bytes coil_on = WithCrc({1, 5, 0x00, 0x04, 0xFF, 0x00});
  EXPECT_EQ(Request(coil_on, 8), coil_on);
  EXPECT_TRUE(slave_->coil(4));
  const Bytes coil_off = WithCrc({1, 5, 0x00, 0x05, 0x00, 0x00});
  EXPECT_EQ(Request(coil_off, 8), coil_off);
  EXPECT_FALSE(slave_->coil(5));

  // Function 15: ten coils from 20, data CD 01.
  EXPECT_EQ(Request(WithCrc({1, 15, 0x00, 0x14, 0x00, 0x0A, 0x02, 0xCD, 0x01}), 8),
            WithCrc({1, 15, 0x00, 0x14, 0x00, 0x0A}));
  // Reading the ten coils back gives the same CD 01 that was written.
  EXPECT_EQ(Request(WithCrc({1, 1, 0x00, 0x14, 0x00, 0x0A}), 7), WithCrc({1, 1, 2, 0xCD, 0x01}));

  // Function 16: two registers from 100.
  EXPECT_EQ(Request(WithCrc({1, 16, 0x00, 0x64, 0x00, 0x02, 0x04, 0x12, 0x34, 0xAB, 0xCD}), 8),
            WithCrc({1, 16, 0x00, 0x64, 0x00, 0x02}));
  EXPECT_EQ(slave_->holding_register(100), 0x1234);
  EXPECT_EQ(slave_->holding_register(101), 0xABCD);
  // The written registers read back in big-endian order.
  EXPECT_EQ(Request(WithCrc({1, 3, 0x00, 0x64, 0x00, 0x02}), 9),
            WithCrc({1, 3, 4, 0x12, 0x34, 0xAB, 0xCD}));
}

// Each bad request gets an exception reply: the function code with its high bit set and code 1
// (illegal function), 2 (illegal data address) or 3 (illegal data value).
TEST_F(ModbusTest, AnswersBadRequestsWithExceptions) {
  struct Case {
    const char* name;
    Bytes request;
    uint8_t code;
  };
  // The limits tried: at most 125 registers and 2000 coils per read, at least one, coil values
  // only FF00 or 0000, and byte counts that must match the quantity.
  const Case cases[] = {
      {"unknown function 7", WithCrc({1, 7}), 0x01},
      {"an encapsulated interface other than 14", WithCrc({1, 0x2B, 0x0D, 0x01, 0x00}), 0x01},
      {"device id object past the basic ones, alone", WithCrc({1, 0x2B, 0x0E, 0x04, 0x03}), 0x02},
      {"device id read code 5", WithCrc({1, 0x2B, 0x0E, 0x05, 0x00}), 0x03},
      {"device id read code 0", WithCrc({1, 0x2B, 0x0E, 0x00, 0x00}), 0x03},
      {"report server id with data", WithCrc({1, 0x11, 0x00}), 0x03},
      {"read past the table", WithCrc({1, 3, 0x27, 0x0F, 0x00, 0x02}), 0x02},
      {"read coils past the table", WithCrc({1, 1, 0xFF, 0xFF, 0x00, 0x01}), 0x02},
      {"write a register past the table", WithCrc({1, 6, 0x27, 0x10, 0x00, 0x01}), 0x02},
      {"write registers past the table", WithCrc({1, 16, 0x27, 0x0F, 0x00, 0x02, 0x04, 0, 1, 0, 2}),
       0x02},
      {"read no register", WithCrc({1, 3, 0x00, 0x00, 0x00, 0x00}), 0x03},
      {"read 126 registers", WithCrc({1, 4, 0x00, 0x00, 0x00, 0x7E}), 0x03},
      {"read 2001 coils", WithCrc({1, 1, 0x00, 0x00, 0x07, 0xD1}), 0x03},
      {"coil value 1234", WithCrc({1, 5, 0x00, 0x00, 0x12, 0x34}), 0x03},
      {"byte count not 2 x quantity", WithCrc({1, 16, 0x00, 0x00, 0x00, 0x02, 0x02, 0, 1}), 0x03},
      {"coil byte count wrong", WithCrc({1, 15, 0x00, 0x00, 0x00, 0x0A, 0x01, 0xFF}), 0x03},
      {"frame too long", WithCrc({1, 3, 0x00, 0x00, 0x00, 0x01, 0x00}), 0x03},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every exception reply is five bytes: slave, function with 0x80, code and CRC.
    EXPECT_EQ(Request(c.request, 5),
              WithCrc({1, static_cast<uint8_t>(c.request[1] | 0x80), c.code}));
  }
  // None of the refused writes changed a coil or register.
  EXPECT_EQ(slave_->coil(0), false);
  EXPECT_EQ(slave_->holding_register(0), 0);
}

// Builds a device identification reply: each object is appended as its id, its length and its
// text, ids counting up from first, then the CRC.
Bytes Text(Bytes head, std::initializer_list<std::string_view> objects, uint8_t first = 0) {
  for (std::string_view text : objects) {
    head.push_back(first++);
    head.push_back(static_cast<uint8_t>(text.size()));
    head.insert(head.end(), text.begin(), text.end());
  }
  return WithCrc(head);
}

TEST_F(ModbusTest, SaysWhoItIs) {
  struct Case {
    const char* name;
    Bytes request;
    Bytes reply;
  };
  // The head's last three bytes are more-follows, next object id and the object count.
  const Case cases[] = {
      {"basic stream", WithCrc({1, 0x2B, 0x0E, 0x01, 0x00}),
       Text({1, 0x2B, 0x0E, 0x01, 0x81, 0, 0, 3}, {"qelmor", "qelmor-sim", "1.0"})},
      {"stream from an object there is none of starts at 0", WithCrc({1, 0x2B, 0x0E, 0x01, 0x09}),
       Text({1, 0x2B, 0x0E, 0x01, 0x81, 0, 0, 3}, {"qelmor", "qelmor-sim", "1.0"})},
      {"regular stream: the basic objects are all there is", WithCrc({1, 0x2B, 0x0E, 0x02, 0x00}),
       Text({1, 0x2B, 0x0E, 0x02, 0x81, 0, 0, 3}, {"qelmor", "qelmor-sim", "1.0"})},
      {"stream from object 1", WithCrc({1, 0x2B, 0x0E, 0x01, 0x01}),
       Text({1, 0x2B, 0x0E, 0x01, 0x81, 0, 0, 2}, {"qelmor-sim", "1.0"}, 1)},
      {"object 2 alone", WithCrc({1, 0x2B, 0x0E, 0x04, 0x02}),
       Text({1, 0x2B, 0x0E, 0x04, 0x81, 0, 0, 1}, {"1.0"}, 2)},
      {"report server id: the slave id, running, the name", WithCrc({1, 0x11}),
       WithCrc({1, 0x11, 12, 1, 0xFF, 'q', 'e', 'l', 'm', 'o', 'r', '-', 's', 'i', 'm'})},
  };
  // Each request is sent alone and the reply must match it byte for byte.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Request(c.request, c.reply.size()), c.reply);
  }
}

TEST_F(ModbusTest, StaysSilentForOtherSlavesBadCrcAndBroadcasts) {
  ExpectNoReply(WithCrc({2, 3, 0x00, 0x00, 0x00, 0x01}));
  Bytes bad = Hex("01 03 00 00 00 01 84 0b");
  ExpectNoReply(bad);
  bad = WithCrc({1, 6, 0x00, 0x07, 0x00, 0x63});
  // Flipping a data bit after the CRC was computed makes the frame invalid, so the write is not
  // done and register 7 keeps its start value.
  bad[5] ^= 0x10;
  ExpectNoReply(bad);
  EXPECT_EQ(slave_->holding_register(7), 7);
  // An exception reply coming back (an echoing line) is not a request.
  ExpectNoReply(WithCrc({1, 0x83, 0x02}));
  // A truncated frame is never answered.
  ExpectNoReply(Bytes{0x01, 0x03, 0x00});

  // Broadcast: every slave writes, none answers.
  ModbusDevice& second = line_.AddModbusDevice(2);
  // Slave address 0 is a broadcast: both slaves take the write and neither replies.
  ExpectNoReply(WithCrc({0, 6, 0x00, 0x07, 0x00, 0x63}));
  EXPECT_EQ(slave_->holding_register(7), 0x63);
  EXPECT_EQ(second.holding_register(7), 0x63);
  // A broadcast read gets no answer either.
  ExpectNoReply(WithCrc({0, 3, 0x00, 0x00, 0x00, 0x01}));
}

TEST_F(ModbusTest, KeepsFramesApartAndRecoversFromGarbage) {
  // Two requests in one write get two replies, in order.
  Bytes both = WithCrc({1, 3, 0x00, 0x05, 0x00, 0x01});
  const Bytes second = WithCrc({1, 6, 0x00, 0x05, 0x00, 0x2A});
  both.insert(both.end(), second.begin(), second.end());
  Bytes expected = WithCrc({1, 3, 2, 0x00, 0x05});
  expected.insert(expected.end(), second.begin(), second.end());
  // The read of register 5 is answered before the write of 0x2A to it, so the read still returns
  // 5.
  EXPECT_EQ(Request(both, expected.size()), expected);

  // Garbage, a gap, then a good request.
  ExpectNoReply(Bytes{0xFF, 0x00, 0x13, 0x37, 0x0D, 0x24});
  // After the gap the framer has recovered, and the earlier write of 0x2A reads back.
  EXPECT_EQ(Request(WithCrc({1, 3, 0x00, 0x05, 0x00, 0x01}), 7), WithCrc({1, 3, 2, 0x00, 0x2A}));
}

// A text command and an RTU frame in one write are each answered, in order.
TEST_F(ModbusTest, SharesTheLineWithCharacterModules) {
  Bytes mixed = ToBytes("$01M\r");
  const Bytes read = WithCrc({1, 3, 0x00, 0x02, 0x00, 0x01});
  mixed.insert(mixed.end(), read.begin(), read.end());
  ASSERT_TRUE(client_->Write(mixed));
  EXPECT_EQ(client_->ReadLine(), "!017017\r");
  EXPECT_EQ(client_->Read(7), WithCrc({1, 3, 2, 0x00, 0x02}));
}

}  // namespace
}  // namespace qelmor::sim::testing
