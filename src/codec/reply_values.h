// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values a good Modbus read reply carries: its registers (functions 3
// and 4) or its bits (1 and 2), and those registers read as typed values.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codec/register_value.h"

namespace qelmor {

// The registers of a reply to function 3 or 4 (slave, function, byte count,
// data, CRC), first register first; an odd last byte is dropped.
std::vector<uint16_t> ReplyRegisters(std::span<const uint8_t> reply);

// The first `count` bits of a reply to function 1 or 2, the first coil
// first (0 or 1 each); bits the reply lacks are left out.
std::vector<uint16_t> ReplyBits(std::span<const uint8_t> reply, int count);

// The registers read one value after another in `format` (ValueText each),
// one space between; a last value with too few registers is left out.
std::u16string TypedValuesText(std::span<const uint16_t> words, const ValueFormat& format);

}  // namespace qelmor
