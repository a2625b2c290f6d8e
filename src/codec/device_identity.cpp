// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/device_identity.h"

#include <cstdio>

#include "codec/modbus_frame.h"

namespace qelmor {
namespace {

// A reply whose function byte is the request's function with this high bit set is an exception,
// which always has five bytes: slave, function, exception code and the two CRC bytes.
constexpr uint8_t kExceptionBit = 0x80;
constexpr uint8_t kBasicReadCode = 0x01;
// slave, function, MEI type, read code, conformity, more follows, next
// object, object count.
constexpr size_t kDeviceIdHead = 8;
constexpr size_t kCrcLength = 2;

// Grows the frame by two bytes and lets AppendCrc fill them from the CRC of the original bytes;
// for example the five bytes of a 43/14 request leave as seven.
std::vector<uint8_t> WithCrc(std::vector<uint8_t> frame) {
  const size_t length = frame.size();
  frame.resize(length + kCrcLength);
  AppendCrc(frame.data(), static_cast<uint16_t>(length));
  return frame;
}

// The length of a 43/14 reply up to its CRC once the objects received say it.
std::optional<size_t> DeviceIdLength(std::span<const uint8_t> received) {
  // Nothing is known until the eight head bytes are in, because byte 7 holds the object count.
  if (received.size() < kDeviceIdHead) return std::nullopt;
  // A reply whose MEI type byte is not 14 answers some other request.
  if (received[2] != kDeviceIdMeiType) return std::nullopt;
  size_t at = kDeviceIdHead;
  for (unsigned object = 0; object < received[7]; ++object) {
    // Each object is an id byte, a size byte and that many value bytes, so only the first two
    // bytes are needed to step over it; the value bytes may still be on the way.
    if (received.size() < at + 2) return std::nullopt;
    at += 2 + size_t{received[at + 1]};
  }
  // For example, one object of size 5 moves `at` from 8 to 15, and the CRC makes the whole reply
  // 17 bytes.
  return at + kCrcLength;
}

}  // namespace

std::vector<uint8_t> ReadDeviceIdRequest(uint8_t slave, uint8_t first_object) {
  return WithCrc({slave, kReadDeviceIdFunction, kDeviceIdMeiType, kBasicReadCode, first_object});
}

std::vector<uint8_t> ReportServerIdRequest(uint8_t slave) {
  return WithCrc({slave, kReportServerIdFunction});
}

std::optional<size_t> IdentityReplyLength(uint8_t slave, uint8_t function,
                                          std::span<const uint8_t> received) {
  if (received.size() < 2 || received[0] != slave) return std::nullopt;
  // Checked before the plain function, so an exception reply is complete at five bytes whatever it
  // was asked.
  if (received[1] == (function | kExceptionBit)) return 5;
  if (received[1] != function) return std::nullopt;
  if (function == kReadDeviceIdFunction) return DeviceIdLength(received);
  if (received.size() < 3) return std::nullopt;
  // A function 17 reply is slave, function, byte count, the counted bytes and the CRC: a count of
  // 4 gives 3 + 4 + 2 = 9.
  return 3 + size_t{received[2]} + kCrcLength;
}

std::optional<DeviceIdObjects> ParseDeviceIdReply(uint8_t slave, std::span<const uint8_t> reply) {
  const auto length = IdentityReplyLength(slave, kReadDeviceIdFunction, reply);
  // The function check turns away the five-byte exception reply that IdentityReplyLength accepts.
  // Because the size equals the length found by walking the objects, the loop below never reads
  // past the reply.
  if (!length || reply.size() != *length || reply[1] != kReadDeviceIdFunction ||
      !CrcMatches(reply)) {
    return std::nullopt;
  }
  DeviceIdObjects objects;
  // Only 0xFF in the more-follows byte counts as more.
  objects.more = reply[5] == 0xFF;
  objects.next_object = reply[6];
  size_t at = kDeviceIdHead;
  for (unsigned i = 0; i < reply[7]; ++i) {
    const uint8_t id = reply[at];
    const size_t size = reply[at + 1];
    const std::string value(reply.begin() + static_cast<std::ptrdiff_t>(at + 2),
                            reply.begin() + static_cast<std::ptrdiff_t>(at + 2 + size));
    // When an id repeats, the later value replaces the earlier one.
    if (id == 0) objects.vendor = value;
    if (id == 1) objects.product = value;
    if (id == 2) objects.version = value;
    at += 2 + size;
  }
  return objects;
}

std::optional<std::vector<uint8_t>> ParseServerIdReply(uint8_t slave,
                                                       std::span<const uint8_t> reply) {
  const auto length = IdentityReplyLength(slave, kReportServerIdFunction, reply);
  if (!length || reply.size() != *length || reply[1] != kReportServerIdFunction ||
      !CrcMatches(reply)) {
    return std::nullopt;
  }
  // The exact length check means this is exactly the byte count's bytes.
  return std::vector<uint8_t>(reply.begin() + 3, reply.end() - kCrcLength);
}

std::string OneLineText(std::string_view text) {
  std::string line;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      line += "\\\\";
    } else if (byte < 0x20 || byte > 0x7E) {
      char escaped[5];
      // Five bytes hold the backslash, 'x', two hex digits and the terminating NUL. Doubling a
      // real backslash keeps an escaped byte apart from text that happens to read "\x09".
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      line += escaped;
    } else {
      line += c;
    }
  }
  return line;
}

}  // namespace qelmor
