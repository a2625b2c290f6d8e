// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The telnet side of a port server that speaks the COM-PORT-OPTION: requests
// that set the line or purge it, data escaped for the wire, and a decoder
// that splits what the server sends into line data and negotiation.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "serial/serial_device.h"

namespace qelmor::telnet {

inline constexpr uint8_t kIac = 255;
inline constexpr uint8_t kDont = 254;
inline constexpr uint8_t kDo = 253;
inline constexpr uint8_t kWont = 252;
inline constexpr uint8_t kWill = 251;
inline constexpr uint8_t kSb = 250;
inline constexpr uint8_t kSe = 240;

inline constexpr uint8_t kBinary = 0;
inline constexpr uint8_t kSuppressGoAhead = 3;
inline constexpr uint8_t kComPort = 44;

// Client requests; the server answers each with the code plus 100.
inline constexpr uint8_t kSetBaudRate = 1;
inline constexpr uint8_t kSetDataSize = 2;
inline constexpr uint8_t kSetParity = 3;
inline constexpr uint8_t kSetStopSize = 4;
inline constexpr uint8_t kPurgeData = 12;
inline constexpr uint8_t kServerReply = 100;
// PURGE-DATA value: both the receive and the transmit buffer.
inline constexpr uint8_t kPurgeBoth = 3;

// IAC SB COM-PORT-OPTION command value IAC SE, with 255 in the value doubled.
std::vector<uint8_t> ComPortRequest(uint8_t command, const std::vector<uint8_t>& value);

// The value bytes of each line request, in the protocol's codes (parity 1
// none, 2 odd, 3 even; stop size 1 or 2), baud as 4 bytes, most significant
// first.
struct LineRequest {
  uint8_t command;
  std::vector<uint8_t> value;
};
std::vector<LineRequest> LineRequests(const LineSettings& settings);

// A line request's setting by name, for messages: "波特率/baud rate".
std::string SettingName(uint8_t command);
// A line request's value, or a server's answer to it, in words: "9600",
// "偶/even", "1.5"; bytes that are no such value in hex.
std::string SettingValueText(uint8_t command, const std::vector<uint8_t>& value);

// Line data for the wire: every 255 doubled.
std::vector<uint8_t> EscapeData(const uint8_t* data, size_t count);

// What the server sent besides line data.
struct Event {
  enum class Kind { Will, Wont, Do, Dont, ComPortReply };
  Kind kind;
  uint8_t code;                // the option, or the reply's command code
  std::vector<uint8_t> value;  // a reply's value, unescaped
  bool operator==(const Event&) const = default;
};

// The longest subnegotiation kept: a COM-PORT-OPTION answer is a few bytes.
// A longer one is read to its end and dropped.
inline constexpr size_t kSubnegotiationLimit = 256;

// Splits the server's bytes; keeps its state across calls, so a command cut
// between two reads is decoded whole.
class Decoder {
 public:
  void Feed(const uint8_t* bytes, size_t count, std::vector<uint8_t>& data,
            std::vector<Event>& events);

 private:
  void Keep(uint8_t byte);

  enum class State { Data, Iac, Option, Sub, SubIac };
  State state = State::Data;
  uint8_t verb = 0;
  std::vector<uint8_t> sub;
  bool sub_overlong = false;
};

}  // namespace qelmor::telnet
