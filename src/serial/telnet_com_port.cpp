// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/telnet_com_port.h"

namespace qelmor::telnet {
namespace {

// Copies `count` bytes into `out` and doubles each 255 (IAC) so the peer reads it as data rather
// than as a command start. For example, {0x41, 0xFF} becomes {0x41, 0xFF, 0xFF}.
void AppendEscaped(std::vector<uint8_t>& out, const uint8_t* data, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    out.push_back(data[i]);
    if (data[i] == kIac) out.push_back(kIac);
  }
}

// Returns the COM-PORT-OPTION parity code: 2 for odd and 3 for even. None, and any value the
// switch does not match, falls through to 1.
uint8_t ParityCode(Parity parity) {
  switch (parity) {
    case Parity::Odd:
      return 2;
    case Parity::Even:
      return 3;
    case Parity::None:
      break;
  }
  return 1;
}

// Produces lower-case hex pairs separated by spaces, high nibble first: {0x0A, 0xFF} gives "0a
// ff".
std::string HexBytes(const std::vector<uint8_t>& value) {
  if (value.empty()) return "（空）/(empty)";
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : value) {
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

}  // namespace

std::string SettingName(uint8_t command) {
  switch (command) {
    case kSetBaudRate:
      return "波特率/baud rate";
    case kSetDataSize:
      return "数据位/data bits";
    case kSetParity:
      return "校验位/parity";
    case kSetStopSize:
      return "停止位/stop bits";
    default:
      return "设置/setting " + std::to_string(command);
  }
}

std::string SettingValueText(uint8_t command, const std::vector<uint8_t>& value) {
  static constexpr const char* kParities[] = {"无/none", "奇/odd", "偶/even", "标记/mark",
                                              "空格/space"};
  static constexpr const char* kStops[] = {"1", "2", "1.5"};
  // The baud value is read as 4 bytes, most significant first: {0x00, 0x00, 0x25, 0x80} gives
  // "9600".
  if (command == kSetBaudRate && value.size() == 4) {
    return std::to_string(uint32_t{value[0]} << 24 | uint32_t{value[1]} << 16 |
                          uint32_t{value[2]} << 8 | value[3]);
  }
  if (value.size() == 1) {
    const uint8_t v = value[0];
    if (command == kSetDataSize && v >= 5 && v <= 8) return std::to_string(v);
    // Codes 1 to 5 index the table by v - 1, so 3 gives "偶/even". Stop code 3 likewise gives
    // "1.5".
    if (command == kSetParity && v >= 1 && v <= 5) return kParities[v - 1];
    if (command == kSetStopSize && v >= 1 && v <= 3) return kStops[v - 1];
  }
  // Any other length, or a code out of range, falls back to hex: parity {9} gives "09".
  return HexBytes(value);
}

std::vector<uint8_t> ComPortRequest(uint8_t command, const std::vector<uint8_t>& value) {
  // Only the value is escaped; the header bytes and the closing IAC SE go out as they are.
  std::vector<uint8_t> out{kIac, kSb, kComPort, command};
  AppendEscaped(out, value.data(), value.size());
  out.push_back(kIac);
  out.push_back(kSe);
  return out;
}

// For example, 115200 (0x0001C200) gives {0x00, 0x01, 0xC2, 0x00}. For stop bits, StopBits::Two
// sends 2 and every other value sends 1.
std::vector<LineRequest> LineRequests(const LineSettings& settings) {
  const uint32_t baud = settings.baud;
  return {
      {kSetBaudRate,
       {static_cast<uint8_t>(baud >> 24), static_cast<uint8_t>(baud >> 16),
        static_cast<uint8_t>(baud >> 8), static_cast<uint8_t>(baud)}},
      {kSetDataSize, {static_cast<uint8_t>(settings.data_bits)}},
      {kSetParity, {ParityCode(settings.parity)}},
      {kSetStopSize, {static_cast<uint8_t>(settings.stop_bits == StopBits::Two ? 2 : 1)}},
  };
}

std::vector<uint8_t> EscapeData(const uint8_t* data, size_t count) {
  std::vector<uint8_t> out;
  // The escaped output is at least `count` bytes long, and one byte longer for each 255 it holds.
  out.reserve(count);
  AppendEscaped(out, data, count);
  return out;
}

// Past kSubnegotiationLimit, bytes are dropped and the subnegotiation is flagged, so at its end it
// is discarded rather than reported cut short.
void Decoder::Keep(uint8_t byte) {
  if (sub.size() < kSubnegotiationLimit) {
    sub.push_back(byte);
  } else {
    sub_overlong = true;
  }
}

// Runs a byte-by-byte state machine that appends line data to `data` and negotiation to `events`.
// Because `state`, `verb` and `sub` persist across calls, an IAC sequence split between two reads
// still decodes.
void Decoder::Feed(const uint8_t* bytes, size_t count, std::vector<uint8_t>& data,
                   std::vector<Event>& events) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    switch (state) {
      case State::Data:
        if (b == kIac) {
          state = State::Iac;
        } else {
          data.push_back(b);
        }
        break;
      case State::Iac:
        // IAC IAC is an escaped 255 inside the line data.
        if (b == kIac) {
          data.push_back(kIac);
          state = State::Data;
        } else if (b >= kWill && b <= kDont) {
          verb = b;
          state = State::Option;
        } else if (b == kSb) {
          sub.clear();
          sub_overlong = false;
          state = State::Sub;
        } else {
          state = State::Data;  // NOP, GA and the other two-byte commands
        }
        break;
      case State::Option: {
        const Event::Kind kind = verb == kWill   ? Event::Kind::Will
                                 : verb == kWont ? Event::Kind::Wont
                                 : verb == kDo   ? Event::Kind::Do
                                                 : Event::Kind::Dont;
        events.push_back({kind, b, {}});
        state = State::Data;
        break;
      }
      case State::Sub:
        // Inside SB, an IAC either escapes a 255 or ends the subnegotiation, depending on the byte
        // that follows it.
        if (b == kIac) {
          state = State::SubIac;
        } else {
          Keep(b);
        }
        break;
      case State::SubIac:
        if (b == kIac) {
          Keep(kIac);
          state = State::Sub;
        } else {
          // IAC SE ends it (anything else after IAC ends it too).
          if (!sub_overlong && sub.size() >= 2 && sub[0] == kComPort) {
            events.push_back({Event::Kind::ComPortReply, sub[1],
                              std::vector<uint8_t>(sub.begin() + 2, sub.end())});
          }
          // Subnegotiations for other options, or that ran too long, end here without an event.
          sub.clear();
          state = State::Data;
        }
        break;
    }
  }
}

}  // namespace qelmor::telnet
