// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How long one character takes on the line a client set on the
// pseudo-terminal: start bit, data bits, parity bit, stop bits at the rate.

#include <chrono>
#include <cstdint>
#include <optional>

namespace qelmor::sim {

std::chrono::nanoseconds CharacterTime(uint32_t baud, int data_bits, bool parity, int stop_bits);
// From the settings the client's side of the pseudo-terminal holds (read on
// the master through termios2, so any rate counts); nullopt when they cannot
// be read or the rate is 0. A pseudo-terminal may not keep the parity bit.
std::optional<std::chrono::nanoseconds> LineCharacterTime(int master_fd);

}  // namespace qelmor::sim
