// SPDX-License-Identifier: GPL-3.0-or-later
// Read device identification and report server id: the requests as bytes,
// when a reply is whole, and what a reply holds or why it is refused.

#include "codec/device_identity.h"

#include <gtest/gtest.h>

#include "codec/modbus_frame.h"

namespace qelmor {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the frame, grows it by two bytes and lets AppendCrc write the CRC of the original bytes
// into them, so a 5-byte request comes back as 7 bytes.
Bytes Crc(Bytes frame) {
  const size_t length = frame.size();
  frame.resize(length + 2);
  AppendCrc(frame.data(), static_cast<uint16_t>(length));
  return frame;
}

// A read device identification request is the slave, 0x2B, 0x0E, 0x01, the second argument and the
// CRC; report server id is just the slave, 0x11 and the CRC.
TEST(DeviceIdentity, Requests) {
  // CRCs worked out apart from the code under test.
  EXPECT_EQ(ReadDeviceIdRequest(1, 0), (Bytes{0x01, 0x2B, 0x0E, 0x01, 0x00, 0x70, 0x77}));
  EXPECT_EQ(ReadDeviceIdRequest(1, 3), Crc({0x01, 0x2B, 0x0E, 0x01, 0x03}));
  EXPECT_EQ(ReportServerIdRequest(0x11), (Bytes{0x11, 0x11, 0xCD, 0xEC}));
}

TEST(DeviceIdentity, ReplyLengthOnceTheBytesSayIt) {
  // Eight header bytes, the last giving 2 objects, then objects 0 and 1 with 2 and 1 data bytes:
  // 15 bytes, 17 with the CRC.
  const Bytes id_reply = Crc({1, 0x2B, 0x0E, 1, 1, 0, 0, 2, 0, 2, 'A', 'B', 1, 1, 'C'});
  struct Case {
    uint8_t function;
    Bytes received;
    std::optional<size_t> length;
  };
  // A length appears only once the last object's length byte is in, 14 bytes here; with 0 objects,
  // 8 bytes give 10. An exception is 5 bytes, and report server id is 3 plus its byte count plus
  // 2, so a count of 4 gives 9.
  const Case cases[] = {
      {0x2B, {}, std::nullopt},
      {0x2B, {1, 0x2B, 0x0E, 1, 1, 0, 0}, std::nullopt},
      {0x2B, {1, 0x2B, 0x0E, 1, 1, 0, 0, 2, 0, 2}, std::nullopt},  // the second object's head is missing
      {0x2B, {1, 0x2B, 0x0E, 1, 1, 0, 0, 2, 0, 2, 'A', 'B', 1}, std::nullopt},
      {0x2B, {1, 0x2B, 0x0E, 1, 1, 0, 0, 2, 0, 2, 'A', 'B', 1, 1}, id_reply.size()},
      {0x2B, {1, 0x2B, 0x0E, 1, 1, 0, 0, 0}, 10},
      {0x2B, {1, 0x2B, 0x0D}, std::nullopt},  // another MEI type
      {0x2B, {1, 0xAB}, 5},
      {0x2B, {2, 0x2B}, std::nullopt},
      {0x2B, {1, 0x03}, std::nullopt},
      {0x11, {1, 0x11}, std::nullopt},
      {0x11, {1, 0x11, 4}, 9},
      {0x11, {1, 0x91}, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IdentityReplyLength(1, c.function, c.received), c.length)
        << "received " << c.received.size() << " bytes";
  }
}

TEST(DeviceIdentity, ParsesObjectsAndRefusesWhatIsMalformed) {
  const Bytes good =
      Crc({5, 0x2B, 0x0E, 1, 0x81, 0xFF, 3, 4, 0, 4, 'A', 'c', 'm', 'e', 1, 2, 'P', '1', 2, 3,
           '1', '.', '0', 0x80, 1, 'x'});
  const auto objects = ParseDeviceIdReply(5, good);
  ASSERT_TRUE(objects);
  EXPECT_EQ(objects->vendor, "Acme");
  EXPECT_EQ(objects->product, "P1");
  EXPECT_EQ(objects->version, "1.0");
  EXPECT_TRUE(objects->more);
  EXPECT_EQ(objects->next_object, 3);

  Bytes bad_crc = good;
  bad_crc.at(27) ^= 1;  // the CRC's high byte
  Bytes longer = good;
  longer.push_back(0);
  const Bytes rejected[] = {
      bad_crc,
      longer,
      Bytes(good.begin(), good.end() - 3),
      Crc({5, 0xAB, 0x01}),  // an exception
      Crc({6, 0x2B, 0x0E, 1, 1, 0, 0, 0}),  // another slave
  };
  for (const Bytes& reply : rejected) EXPECT_FALSE(ParseDeviceIdReply(5, reply));

  // The byte count must match the bytes that follow; a count of 0 still gives a present, empty
  // vector, unlike a refusal.
  EXPECT_EQ(ParseServerIdReply(5, Crc({5, 0x11, 2, 0x42, 0xFF})), (Bytes{0x42, 0xFF}));
  EXPECT_EQ(ParseServerIdReply(5, Crc({5, 0x11, 0})), Bytes{});
  EXPECT_FALSE(ParseServerIdReply(5, Crc({5, 0x11, 3, 0x42, 0xFF})));
  EXPECT_FALSE(ParseServerIdReply(5, Crc({5, 0x91, 1})));
}

TEST(DeviceIdentity, OneLineText) {
  EXPECT_EQ(OneLineText("Acme 1.0"), "Acme 1.0");
  EXPECT_EQ(OneLineText(std::string("a\tb\r\n\\\x7f\xc3", 8)), "a\\x09b\\x0d\\x0a\\\\\\x7f\\xc3");
  // The length is passed because the NUL would otherwise end the string before it starts.
  EXPECT_EQ(OneLineText(std::string("\0", 1)), "\\x00");
}

}  // namespace
}  // namespace qelmor
