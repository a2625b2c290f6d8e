// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/crc16.h"

namespace qelmor::sim {

// Works through each byte one bit at a time: the byte is XORed into the low end, and each of the 8
// shifts right applies the reflected polynomial 0xA001 whenever a 1 bit leaves. The start value is
// 0xFFFF and no final XOR is applied.
uint16_t ModbusCrc(const uint8_t* data, std::size_t count) {
  uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      crc =
          (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
  }
  return crc;
}

void AppendModbusCrc(std::vector<uint8_t>& frame) {
  const uint16_t crc = ModbusCrc(frame.data(), frame.size());
  // The low byte goes first, as Modbus RTU sends it: a CRC of 0x1234 appends 0x34 and then 0x12.
  frame.push_back(static_cast<uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<uint8_t>(crc >> 8));
}

bool HasValidModbusCrc(const uint8_t* frame, std::size_t count) {
  // Four bytes is the least that holds an address, a function code and two CRC bytes.
  if (count < 4) return false;
  const uint16_t crc = ModbusCrc(frame, count - 2);
  return frame[count - 2] == (crc & 0xFF) && frame[count - 1] == (crc >> 8);
}

}  // namespace qelmor::sim
