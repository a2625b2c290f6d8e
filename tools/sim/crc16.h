// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CRC-16/MODBUS computed bit by bit. The console uses a table-driven form; the
// simulator keeps its own so each checks the other.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qelmor::sim {

uint16_t ModbusCrc(const uint8_t* data, std::size_t count);
// Appends the CRC of `frame`, low byte first.
void AppendModbusCrc(std::vector<uint8_t>& frame);
// True when the last two bytes are the CRC of the others (at least 4 bytes).
bool HasValidModbusCrc(const uint8_t* frame, std::size_t count);

}  // namespace qelmor::sim
