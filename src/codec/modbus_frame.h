// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Modbus RTU: CRC-16 (table driven), frame text and the request builder.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qelmor {

// The CRC-16 tables: for the table index i, the first is XORed into the
// CRC's low-order byte, the second becomes its high-order byte.
extern const std::array<uint8_t, 256> kCrcLowByteTable;
extern const std::array<uint8_t, 256> kCrcHighByteTable;

// Writes the CRC of buffer[0..len) to buffer[len] (low byte) and buffer[len+1].
// The buffer must hold len + 2 bytes.
void AppendCrc(uint8_t* buffer, uint16_t len);

// Whether the CRC of the bytes before the last two matches those two.
bool CrcMatches(std::span<const uint8_t> frame);

// True for the function codes that BuildRequest builds: 1, 3, 5, 6, 15, 16.
bool IsBuiltFunction(int function);

// The request's bytes, CRC included. Every field is the low 8 bits of its
// value. Function 6 reads its value in radix 10 for the radix name "10进制"
// and in radix 16 for any other name. Function 16 writes its data text's
// value of K = length / 4 registers quantity / K times; for any K other than
// 1, 2 and 4 its data bytes are zero. Empty for a code that is not built, and
// for functions 15 and 16 with a negative quantity or one whose frame would be
// longer than the CRC's 16-bit count covers.
// The radix function 6 reads its value in: 10 for "10进制", 16 for any other name.
int RadixOf(const std::u16string& radix_name);

std::vector<uint8_t> RequestBytes(int slave, int function, int address, int quantity,
                                  const std::u16string& data, const std::u16string& radix_name);

// A read request of functions 1-4 (coils, inputs, holding and input
// registers): slave, function, address and quantity, CRC. The console's
// builder makes only 1 and 3 this way; the command line makes all four.
std::vector<uint8_t> ReadRequestBytes(int slave, int function, int address, int quantity);

// Replaces `out` by the main window text of RequestBytes; leaves it unchanged when
// that is empty (a code other than 1, 3, 5, 6, 15 and 16, or a quantity that
// functions 15 and 16 cannot frame).
void BuildRequest(std::u16string& out, int slave, int function, int address, int quantity,
                  const std::u16string& data, const std::u16string& radix_name);

}  // namespace qelmor
