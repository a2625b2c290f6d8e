// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How long characters take on a line with given settings: what a Modbus
// exchange must allow for a long reply at a low rate, and the silence that
// ends an RTU frame.

#include <chrono>
#include <cstddef>

#include "serial/serial_device.h"

namespace qelmor {

// Start bit, data bits, parity bit, stop bits: the bits one character takes.
int BitsPerCharacter(const LineSettings& settings);

// The time `count` characters take on the wire, rounded up.
std::chrono::microseconds WireTime(const LineSettings& settings, size_t count);

// The silence after which an RTU frame has ended: 3.5 character times, and
// 1750 µs at rates above 19200 baud, where the character time is too short to
// time reliably.
std::chrono::microseconds FrameEndSilence(const LineSettings& settings);

}  // namespace qelmor
