// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hex-frame text that the Modbus console sends and shows: made from
// bytes, and parsed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qelmor {

// "01 03 " form: two lower-case digits and one space per byte.
std::u16string FrameText(const uint8_t* bytes, size_t count);

// What reading a frame text came to.
enum class FrameParse {
  kParsed,
  kMalformedLength,  // the length L has L mod 3 == 1: a group lacks its second digit
  kNotHex,           // a group is not a hex number
};

struct ParsedFrame {
  FrameParse result = FrameParse::kParsed;
  std::vector<uint8_t> bytes;  // empty unless kParsed
};

// Groups of two characters at positions 3i and 3i+1, each read with
// ParseField in radix 16, low 8 bits kept.
ParsedFrame ParseFrameText(const std::u16string& text);

// A line break typed or pasted into a text (CR LF, a lone LF or a lone CR)
// read as one space, so a frame spread over lines keeps its groups and a
// record line is never split by its command.
std::u16string LineBreaksAsSpaces(std::u16string_view text);

}  // namespace qelmor
