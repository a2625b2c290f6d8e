#pragma once
// Modbus RTU: CRC-16 (table driven), frame text and the request builder.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qelmor {

extern const std::array<uint8_t, 256> kCrcHi;
extern const std::array<uint8_t, 256> kCrcLo;

// Writes the CRC of buffer[0..len) to buffer[len] (low byte) and buffer[len+1].
// The buffer must hold len + 2 bytes.
void AppendCrc(uint8_t* buffer, uint16_t len);

// "01 03 " form: two lower-case digits and one space per byte.
std::u16string FrameText(const uint8_t* bytes, size_t count);

// Replaces `out` by the request's frame text for function codes 1, 3, 5, 6,
// 15 and 16; leaves it unchanged for any other code.
void BuildRequest(std::u16string& out, int slave, int function, int address, int quantity,
                  const std::u16string& data, const std::u16string& radix_name);

}  // namespace qelmor
