// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <vector>

#include "codec/frame_text.h"
#include "codec/modbus_frame.h"
#include "codec/number_text.h"
#include "codec/text_piece.h"

namespace qelmor {

namespace {
// The longest buffer that AppendCrc can cover with its 16-bit count.
constexpr int64_t kMaxCrcCount = 0xFFFF;

// Keeps only the low 8 bits, so a negative value wraps: -1 gives 0xFF, and 0x1234 gives 0x34.
uint8_t Low8(int64_t value) {
  return static_cast<uint8_t>(value & 0xFF);
}

// Parses `count` characters from `first` in base 16 through ParseField, which reads right to left
// and stops at a space; a piece with an illegal character parses as 0.
int32_t HexField(const std::u16string& data, int64_t first, int64_t count) {
  bool ok = true;  // an illegal digit gives 0; the flag is not examined
  return ParseField(codec_detail::Mid(data, first, count), 16, ok);
}

// slave; function; address >> 8; address; word >> 8; word
std::vector<uint8_t> Head(int slave, int function, int address, int word, size_t size) {
  // Zero-filled to `size`, so any bytes after the six set here stay 0 until the caller fills them;
  // callers pass 8 or more, and the last two bytes are left for the CRC.
  std::vector<uint8_t> frame(size, 0);
  frame[0] = Low8(slave);
  frame[1] = Low8(function);
  frame[2] = Low8(address >> 8);
  frame[3] = Low8(address);
  frame[4] = Low8(word >> 8);
  frame[5] = Low8(word);
  return frame;
}

std::vector<uint8_t> WriteMultipleCoils(int slave, int address, int quantity,
                                        const std::u16string& data) {
  // One data byte per started group of 8 coils: 10 coils give 1 + 1 = 2 bytes, 16 give 2, and 0
  // gives 0.
  const int64_t n = quantity / 8 + (quantity % 8 != 0 ? 1 : 0);
  // The frame is 7 bytes of header and count, n data bytes and 2 CRC bytes; the CRC covers n + 7
  // bytes, and that must fit the 16-bit count or no frame is built.
  if (n + 7 > kMaxCrcCount) return {};
  auto frame = Head(slave, 15, address, quantity, static_cast<size_t>(n + 9));
  frame[6] = Low8(n);
  // Data byte k comes from hex characters 2k and 2k + 1: with n = 2, "FF03" gives FF then 03.
  for (int64_t k = 0; k < n; ++k) frame[7 + k] = Low8(HexField(data, 2 * k, 2));
  AppendCrc(frame.data(), static_cast<uint16_t>(n + 7));
  return frame;
}

std::vector<uint8_t> WriteMultipleRegisters(int slave, int address, int quantity,
                                            const std::u16string& data) {
  // Two bytes per register, computed in 64 bits so that a large quantity cannot overflow int.
  const int64_t data_bytes = 2 * int64_t{quantity};
  if (data_bytes + 7 > kMaxCrcCount) return {};
  auto frame = Head(slave, 16, address, quantity, static_cast<size_t>(data_bytes + 9));
  frame[6] = Low8(data_bytes);
  // One value of K registers, lowest word first, repeated quantity / K times.
  // Other register counts (including none) leave the data bytes zero.
  const int64_t k_registers = static_cast<int64_t>(data.size() / 4);
  if (k_registers == 1 || k_registers == 2 || k_registers == 4) {
    int64_t at = 7;
    // Integer division: with 2 registers per value and quantity 5, two repeats fill 4 registers
    // and the fifth stays zero.
    for (int64_t repeat = 0; repeat < quantity / k_registers; ++repeat) {
      for (int64_t j = 0; j < k_registers; ++j) {
        // Register j of the value is hex characters 4j to 4j + 3, sent high byte first.
        const int32_t reg = HexField(data, 4 * j, 4);
        frame[static_cast<size_t>(at++)] = Low8(reg >> 8);
        frame[static_cast<size_t>(at++)] = Low8(reg);
      }
    }
  }
  AppendCrc(frame.data(), static_cast<uint16_t>(data_bytes + 7));
  return frame;
}
}  // namespace

// Only the exact name "10进制" selects decimal; any other text, empty included, gives 16.
int RadixOf(const std::u16string& radix_name) {
  return radix_name == u"10进制" ? 10 : 16;
}

std::vector<uint8_t> ReadRequestBytes(int slave, int function, int address, int quantity) {
  // Bytes 4 and 5 carry the quantity; the CRC covers the first six bytes of the 8-byte frame.
  auto frame = Head(slave, function, address, quantity, 8);
  AppendCrc(frame.data(), 6);
  return frame;
}

// The codes RequestBytes builds a frame for; 2 and 4 are not among them.
bool IsBuiltFunction(int function) {
  return function == 1 || function == 3 || function == 5 || function == 6 || function == 15 ||
         function == 16;
}

std::vector<uint8_t> RequestBytes(int slave, int function, int address, int quantity,
                                  const std::u16string& data, const std::u16string& radix_name) {
  switch (function) {
    case 1:
    case 3:
      return ReadRequestBytes(slave, function, address, quantity);
    case 5: {
      // Only the data "0001" turns the coil on (0xFF00); any other text writes 0x0000.
      auto frame = Head(slave, 5, address, data == u"0001" ? 0xFF00 : 0, 8);
      AppendCrc(frame.data(), 6);
      return frame;
    }
    case 6: {
      bool ok = true;  // an illegal value gives 0; the flag is not examined
      // Only the low 16 bits reach the frame: decimal 70000 is 0x11170 and is sent as 11 70.
      auto frame = Head(slave, 6, address, ParseField(data, RadixOf(radix_name), ok), 8);
      AppendCrc(frame.data(), 6);
      return frame;
    }
    case 15:
      // A negative quantity is refused before any size is computed from it.
      if (quantity < 0) return {};
      return WriteMultipleCoils(slave, address, quantity, data);
    case 16:
      if (quantity < 0) return {};
      return WriteMultipleRegisters(slave, address, quantity, data);
    default:
      return {};
  }
}

void BuildRequest(std::u16string& out, int slave, int function, int address, int quantity,
                  const std::u16string& data, const std::u16string& radix_name) {
  const auto frame = RequestBytes(slave, function, address, quantity, data, radix_name);
  // `out` keeps its old text when no frame is built (unknown function, negative quantity or too
  // long a frame).
  if (!frame.empty()) out = FrameText(frame.data(), frame.size());
}

}  // namespace qelmor
