// SPDX-License-Identifier: GPL-3.0-or-later
// RequestBytes / BuildRequest with any numbers and data text. Input: one
// selector byte (bits 0-2 the function code: 1, 3, 5, 6, 15, 16, a raw code
// from the input, or 4; bits 3-4 the radix name; bit 5 takes the quantity
// whole, otherwise only its low 10 bits count, so that most runs build small
// frames), then slave, address, quantity and a raw code as 32-bit
// little-endian integers, then the data text in UTF-8. Checks each built
// frame's length and its CRC against a bitwise CRC-16/MODBUS.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "codec/frame_text.h"
#include "codec/modbus_frame.h"
#include "codec/utf8.h"

namespace {
int32_t Int32At(const uint8_t* data, size_t size, size_t at) {
  uint32_t value = 0;
  for (size_t k = 0; k < 4; ++k) {
    if (at + k < size) value |= uint32_t{data[at + k]} << (8 * k);
  }
  return static_cast<int32_t>(value);
}

uint16_t BitwiseCrc(const uint8_t* bytes, size_t count) {
  uint16_t crc = 0xFFFF;
  for (size_t k = 0; k < count; ++k) {
    crc ^= bytes[k];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

int64_t ExpectedSize(int function, int64_t quantity) {
  if (function == 15) return quantity / 8 + (quantity % 8 != 0 ? 1 : 0) + 9;
  if (function == 16) return 2 * quantity + 9;
  return 8;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const int kCodes[] = {1, 3, 5, 6, 15, 16};
  const uint8_t selector = data[0];
  const int slave = Int32At(data, size, 1);
  const int address = Int32At(data, size, 5);
  const int quantity = Int32At(data, size, 9) & ((selector & 0x20) ? -1 : 0x3FF);
  const int raw_code = Int32At(data, size, 13);
  const int pick = selector & 7;
  const int function = pick < 6 ? kCodes[pick] : (pick == 6 ? raw_code : 4);
  static const std::u16string kRadixes[] = {u"16进制", u"10进制", u"", u"hex"};
  const std::u16string& radix = kRadixes[(selector >> 3) & 3];
  const std::u16string text =
      size > 17
          ? qelmor::FromUtf8(std::string_view(reinterpret_cast<const char*>(data) + 17, size - 17))
          : std::u16string();

  const auto frame = qelmor::RequestBytes(slave, function, address, quantity, text, radix);
  std::u16string out = u"unchanged";
  qelmor::BuildRequest(out, slave, function, address, quantity, text, radix);
  if (frame.empty()) {
    if (out != u"unchanged") std::abort();
    if (function != 15 && function != 16 && qelmor::IsBuiltFunction(function)) std::abort();
    return 0;
  }
  if (!qelmor::IsBuiltFunction(function)) std::abort();
  if (static_cast<int64_t>(frame.size()) != ExpectedSize(function, quantity)) std::abort();
  if (frame[0] != static_cast<uint8_t>(slave) || frame[1] != function) std::abort();
  const uint16_t crc = BitwiseCrc(frame.data(), frame.size() - 2);
  if (frame[frame.size() - 2] != (crc & 0xFF) || frame[frame.size() - 1] != (crc >> 8)) {
    std::abort();
  }
  if (out != qelmor::FrameText(frame.data(), frame.size())) std::abort();
  return 0;
}
