// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/line_timing.h"

#include <cstdint>

namespace qelmor {
namespace {

constexpr uint32_t kFixedSilenceAbove = 19200;
constexpr std::chrono::microseconds kFixedSilence{1750};

}  // namespace

int BitsPerCharacter(const LineSettings& settings) {
  // With 8 data bits, no parity and one stop bit: 1 + 8 + 0 + 1 = 10 bits.
  return 1 + settings.data_bits + (settings.parity == Parity::None ? 0 : 1) +
         (settings.stop_bits == StopBits::Two ? 2 : 1);
}

std::chrono::microseconds WireTime(const LineSettings& settings, size_t count) {
  // A baud of 0 is taken as 1, so the division below never divides by zero.
  const uint64_t baud = settings.baud == 0 ? 1 : settings.baud;
  const uint64_t bits = uint64_t{count} * static_cast<uint64_t>(BitsPerCharacter(settings));
  // Adding baud - 1 rounds up: 7 characters of 10 bits at 9600 baud give 70,000,000 / 9600 =
  // 7291.7, so 7292 µs.
  return std::chrono::microseconds((bits * 1'000'000 + baud - 1) / baud);
}

std::chrono::microseconds FrameEndSilence(const LineSettings& settings) {
  if (settings.baud > kFixedSilenceAbove) return kFixedSilence;
  // Seven half characters, rounded up.
  const std::chrono::microseconds seven_halves = WireTime(settings, 7);
  // The + 1 rounds the halving up: 7292 µs gives 3646 µs; 19200 baud is not above the threshold
  // and still gets the computed 1823 µs.
  return (seven_halves + std::chrono::microseconds(1)) / 2;
}

}  // namespace qelmor
