// SPDX-License-Identifier: GPL-3.0-or-later
// Port texts that name a port server, and the telnet COM-PORT-OPTION bytes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "serial/network_port.h"
#include "serial/telnet_com_port.h"

namespace qelmor {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

TEST(NetworkPort, ParsesTheTwoSchemes) {
  struct Case {
    const char16_t* text;
    std::optional<NetworkPort> port;
  };
  const Case cases[] = {
      {u"tcp://127.0.0.1:4001", NetworkPort{NetworkKind::RawTcp, "127.0.0.1", 4001}},
      {u"rfc2217://moxa.plant:950", NetworkPort{NetworkKind::Rfc2217, "moxa.plant", 950}},
      {u"TCP://host:1/", NetworkPort{NetworkKind::RawTcp, "host", 1}},
      {u"rfc2217://[::1]:65535", NetworkPort{NetworkKind::Rfc2217, "::1", 65535}},
      {u"tcp://host", std::nullopt},
      {u"tcp://host:", std::nullopt},
      {u"tcp://:4001", std::nullopt},
      {u"tcp://host:0", std::nullopt},
      {u"tcp://host:65536", std::nullopt},
      {u"tcp://host:40a1", std::nullopt},
      {u"tcp://::1:4001", std::nullopt},  // IPv6 needs brackets
      {u"tcp://[::1]4001", std::nullopt},
      {u"tcp://user@host:4001", std::nullopt},
      {u"/dev/ttyUSB0", std::nullopt},
      {u"COM3", std::nullopt},
      // Spaces around a pasted text do not count; inside it they do.
      {u" tcp://host:1\t", NetworkPort{NetworkKind::RawTcp, "host", 1}},
      {u"tcp://ho st:1", std::nullopt},
      // A Modbus TCP server's port is 502 when left out.
      {u"modbus-tcp://plc.plant", NetworkPort{NetworkKind::ModbusTcp, "plc.plant", 502}},
      {u"Modbus-TCP://10.0.0.7:1502/", NetworkPort{NetworkKind::ModbusTcp, "10.0.0.7", 1502}},
      {u"modbus-tcp://[::1]", NetworkPort{NetworkKind::ModbusTcp, "::1", 502}},
      {u"modbus-tcp://[::1]:5020", NetworkPort{NetworkKind::ModbusTcp, "::1", 5020}},
      {u" modbus-tcp://gw ", NetworkPort{NetworkKind::ModbusTcp, "gw", 502}},
      {u"modbus-tcp://", std::nullopt},
      {u"modbus-tcp://host:", std::nullopt},
      {u"modbus-tcp://host:0", std::nullopt},
      {u"modbus-tcp://host:65536", std::nullopt},
      {u"modbus-tcp://:502", std::nullopt},
      {u"modbus-tcp://::1", std::nullopt},  // IPv6 needs brackets
      {u"modbus-tcp://[::1]x", std::nullopt},
      {u"modbus-tcp://[::1", std::nullopt},
      {u"modbus-tcp://a@b", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseNetworkPort(c.text), c.port) << std::string(c.text, c.text + 20);
  }
  EXPECT_TRUE(IsNetworkPortText(u"tcp://host"));  // named as network, though malformed
  EXPECT_TRUE(IsNetworkPortText(u"RFC2217://x:1"));
  EXPECT_FALSE(IsNetworkPortText(u"/dev/pts/3"));
  EXPECT_FALSE(IsNetworkPortText(u"tcp:/host:1"));
  EXPECT_TRUE(IsNetworkPortText(u"  rfc2217://x:1"));
  EXPECT_TRUE(IsNetworkPortText(u"modbus-tcp://x"));
  // The Modbus TCP test is also case-insensitive and skips leading spaces.
  EXPECT_TRUE(IsModbusTcpPortText(u" MODBUS-TCP://x:1"));
  // Only the modbus-tcp scheme counts; port 502 on a raw tcp text does not.
  EXPECT_FALSE(IsModbusTcpPortText(u"tcp://x:502"));  // RTU over raw TCP, as before
  EXPECT_FALSE(IsModbusTcpPortText(u"rfc2217://x:1"));
  // The scheme has to start the text; one that only appears inside it does not count.
  EXPECT_FALSE(IsModbusTcpPortText(u"/dev/modbus-tcp://x"));
}

// LineRequests gives four requests in a fixed order: baud, data size, parity, stop size.
// ComPortRequest frames one request as IAC SB 44, the command, the value, then IAC SE.
TEST(TelnetComPort, LineRequestsInTheProtocolsCodes) {
  LineSettings settings;
  settings.baud = 256000;  // 0x0003E800
  settings.data_bits = 7;
  settings.parity = Parity::Even;
  settings.stop_bits = StopBits::Two;
  const auto requests = telnet::LineRequests(settings);
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].command, telnet::kSetBaudRate);
  // The baud goes out as four bytes, most significant first.
  EXPECT_THAT(requests[0].value, ElementsAre(0x00, 0x03, 0xE8, 0x00));
  EXPECT_THAT(requests[1].value, ElementsAre(7));
  // Parity codes as checked here: none 1, odd 2, even 3. Stop-bit codes: one 1, two 2.
  EXPECT_THAT(requests[2].value, ElementsAre(3));  // even
  EXPECT_THAT(requests[3].value, ElementsAre(2));
  settings.parity = Parity::Odd;
  EXPECT_THAT(telnet::LineRequests(settings)[2].value, ElementsAre(2));
  settings.parity = Parity::None;
  settings.stop_bits = StopBits::One;
  EXPECT_THAT(telnet::LineRequests(settings)[2].value, ElementsAre(1));
  EXPECT_THAT(telnet::LineRequests(settings)[3].value, ElementsAre(1));

  // A value byte 255 is doubled inside the subnegotiation.
  EXPECT_THAT(telnet::ComPortRequest(telnet::kSetBaudRate, {0, 0, 0xFF, 0}),
              ElementsAre(255, 250, 44, 1, 0, 0, 255, 255, 0, 255, 240));
  // EscapeData doubles 255 in plain data as well, so a data byte 0xFF is not read as the start of
  // a command.
  const uint8_t data[] = {1, 255, 2};
  EXPECT_THAT(telnet::EscapeData(data, 3), ElementsAre(1, 255, 255, 2));
}

// The NOP gives no event, and doubled 255s come back as a single 255, both in data and inside the
// reply's value.
TEST(TelnetComPort, DecoderSplitsDataFromNegotiationAcrossReads) {
  using Kind = telnet::Event::Kind;
  // DO COM-PORT, data "A" 255 "B", WILL BINARY, the baud reply with a
  // doubled 255 in its value, NOP, data "C".
  const std::vector<uint8_t> wire{255, 253, 44, 'A', 255, 255, 'B', 255, 251, 0,   255, 250,
                                  44,  101, 0,  0,   255, 255, 0,   255, 240, 255, 241, 'C'};
  const std::vector<telnet::Event> expected{
      {Kind::Do, 44, {}}, {Kind::Will, 0, {}}, {Kind::ComPortReply, 101, {0, 0, 255, 0}}};
  // Whole, and cut at every point: the result is the same.
  for (size_t cut = 0; cut <= wire.size(); ++cut) {
    // The decoder is created fresh for each cut, so no state carries over from the last cut.
    // Between its two Feed calls it has to keep any half-read command or subnegotiation.
    telnet::Decoder decoder;
    std::vector<uint8_t> data;
    std::vector<telnet::Event> events;
    // When cut is 0 or wire.size(), one of the two feeds is empty, which must change nothing.
    decoder.Feed(wire.data(), cut, data, events);
    // Both calls add to the same data and event vectors, so the result should not depend on where
    // the wire was split.
    decoder.Feed(wire.data() + cut, wire.size() - cut, data, events);
    EXPECT_THAT(data, ElementsAre('A', 255, 'B', 'C')) << cut;
    EXPECT_THAT(events, ElementsAreArray(expected)) << cut;
  }
}

// A server's subnegotiation longer than any answer is read to its end and
// dropped; what follows decodes as before.
TEST(TelnetComPort, DecoderDropsAnOverlongSubnegotiation) {
  // 106 opens a subnegotiation four times kSubnegotiationLimit bytes long. It closes at IAC SE,
  // after a doubled 255 that must not end it early.
  std::vector<uint8_t> wire{255, 250, 44, 106};
  wire.insert(wire.end(), telnet::kSubnegotiationLimit * 4, 'x');
  // After the dropped block come a data byte 'A' and a normal reply, whose value 0x00002580 is
  // 9600.
  wire.insert(wire.end(), {255, 255, 255, 240, 'A', 255, 250, 44, 101, 0, 0, 37, 128, 255, 240});
  telnet::Decoder decoder;
  std::vector<uint8_t> data;
  std::vector<telnet::Event> events;
  decoder.Feed(wire.data(), wire.size(), data, events);
  EXPECT_THAT(data, ElementsAre('A'));
  // The overlong subnegotiation gives no event at all.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, 101);
  EXPECT_THAT(events[0].value, ElementsAre(0, 0, 37, 128));
}

// SettingValueText shows a known value as a bilingual word or number. It falls back to two-digit
// hex bytes joined by spaces when the byte count or the code is not one it knows: a two-byte baud,
// data size 9, parity 6, two stop bytes. An empty value gets its own label.
TEST(TelnetComPort, SettingsInWords) {
  struct Case {
    uint8_t command;
    std::vector<uint8_t> value;
    const char* text;
  };
  const Case cases[] = {
      {telnet::kSetBaudRate, {0, 0x03, 0xE8, 0}, "256000"},
      {telnet::kSetBaudRate, {0x25, 0x80}, "25 80"},  // not four bytes
      {telnet::kSetDataSize, {7}, "7"},
      {telnet::kSetDataSize, {9}, "09"},
      {telnet::kSetParity, {1}, "无/none"},
      {telnet::kSetParity, {3}, "偶/even"},
      {telnet::kSetParity, {5}, "空格/space"},
      {telnet::kSetParity, {6}, "06"},
      {telnet::kSetStopSize, {3}, "1.5"},
      {telnet::kSetStopSize, {}, "（空）/(empty)"},
      {telnet::kSetStopSize, {1, 2}, "01 02"},
  };
  for (const Case& c : cases) {
    // int{} makes a failing case print its command as a number rather than a raw char.
    EXPECT_EQ(telnet::SettingValueText(c.command, c.value), c.text) << int{c.command};
  }
  // SettingName gives the bilingual label that open failures use when they name a line setting.
  EXPECT_EQ(telnet::SettingName(telnet::kSetParity), "校验位/parity");
}

}  // namespace
}  // namespace qelmor
