#pragma once
// Parsing the hex-frame text that the Modbus console sends.

#include <cstdint>
#include <string>
#include <vector>

namespace qelmor {

struct ParsedFrame {
  int code = 1;  // 1 parsed, -1 malformed length (L mod 3 == 1), -2 a group is not hex
  std::vector<uint8_t> bytes;
};

// Groups of two characters at positions 3i and 3i+1, each read with
// ParseField in radix 16, low 8 bits kept.
ParsedFrame ParseFrameText(const std::u16string& text);

}  // namespace qelmor
