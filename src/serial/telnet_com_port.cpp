// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/telnet_com_port.h"

namespace qelmor::telnet {
namespace {

void AppendEscaped(std::vector<uint8_t>& out, const uint8_t* data, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    out.push_back(data[i]);
    if (data[i] == kIac) out.push_back(kIac);
  }
}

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

}  // namespace

std::vector<uint8_t> ComPortRequest(uint8_t command, const std::vector<uint8_t>& value) {
  std::vector<uint8_t> out{kIac, kSb, kComPort, command};
  AppendEscaped(out, value.data(), value.size());
  out.push_back(kIac);
  out.push_back(kSe);
  return out;
}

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
  out.reserve(count);
  AppendEscaped(out, data, count);
  return out;
}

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
        if (b == kIac) {
          data.push_back(kIac);
          state = State::Data;
        } else if (b >= kWill && b <= kDont) {
          verb = b;
          state = State::Option;
        } else if (b == kSb) {
          sub.clear();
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
        if (b == kIac) {
          state = State::SubIac;
        } else {
          sub.push_back(b);
        }
        break;
      case State::SubIac:
        if (b == kIac) {
          sub.push_back(kIac);
          state = State::Sub;
        } else {
          // IAC SE ends it (anything else after IAC ends it too).
          if (sub.size() >= 2 && sub[0] == kComPort) {
            events.push_back({Event::Kind::ComPortReply, sub[1],
                              std::vector<uint8_t>(sub.begin() + 2, sub.end())});
          }
          sub.clear();
          state = State::Data;
        }
        break;
    }
  }
}

}  // namespace qelmor::telnet
