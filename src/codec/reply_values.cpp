// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/reply_values.h"

namespace qelmor {
namespace {

// The data bytes after slave, function and byte count, within the count and
// before the CRC.
std::span<const uint8_t> ReplyData(std::span<const uint8_t> reply) {
  // A reply shorter than slave, function, byte count and two CRC bytes carries no data.
  if (reply.size() < 5) return {};
  // The byte count is believed only as far as the reply reaches: a 9-byte reply whose count says
  // 10 yields the 4 bytes between header and CRC.
  const size_t count = std::min<size_t>(reply[2], reply.size() - 5);
  return reply.subspan(3, count);
}

}  // namespace

std::vector<uint16_t> ReplyRegisters(std::span<const uint8_t> reply) {
  const std::span<const uint8_t> data = ReplyData(reply);
  std::vector<uint16_t> words;
  words.reserve(data.size() / 2);
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    // Each register is two data bytes, high byte first, so the bytes 0x01 0x2C give 300.
    words.push_back(static_cast<uint16_t>((data[i] << 8) | data[i + 1]));
  }
  return words;
}

std::vector<uint16_t> ReplyBits(std::span<const uint8_t> reply, int count) {
  const std::span<const uint8_t> data = ReplyData(reply);
  std::vector<uint16_t> bits;
  for (int i = 0; i < count && static_cast<size_t>(i / 8) < data.size(); ++i) {
    // Bits run from the lowest bit of each byte upward: a first data byte of 0x05 gives 1, 0, 1,
    // 0, 0, 0, 0, 0.
    bits.push_back(static_cast<uint16_t>((data[static_cast<size_t>(i / 8)] >> (i % 8)) & 1));
  }
  return bits;
}

std::u16string TypedValuesText(std::span<const uint16_t> words, const ValueFormat& format) {
  const auto width = static_cast<size_t>(RegisterWidth(format));
  std::u16string text;
  // A width of 0 would never move `at` forward, so the guard ends the loop at once instead.
  for (size_t at = 0; width > 0 && at + width <= words.size(); at += width) {
    if (!text.empty()) text += u' ';
    text += ValueText(words.subspan(at, width), format);
  }
  return text;
}

}  // namespace qelmor
