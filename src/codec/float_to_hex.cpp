// SPDX-License-Identifier: GPL-3.0-or-later
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "codec/atof_classic.h"
#include "codec/number_text.h"

namespace qelmor {

namespace {

// The characters that atof could read: a non-ASCII character (or a NUL)
// cannot be part of a number or of the leading blanks, so the text ends there.
std::string NumberCandidate(const std::u16string& text) {
  std::string narrow;
  for (char16_t c : text) {
    if (c == 0 || c >= 0x80) break;
    narrow += static_cast<char>(c);
  }
  return narrow;
}
}  // namespace

std::u16string FloatToHex(const std::u16string& text) {
  const auto single = static_cast<float>(AtofClassic(NumberCandidate(text)));
  return UInt32ToHex(std::bit_cast<uint32_t>(single));
}

}  // namespace qelmor
