// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The byte codes of the character protocol: which command characters may go
// on the wire, and how reply bytes become characters.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qelmor {

// The wire byte of text[index]. A character of the whitelist gives its own
// code and leaves `ok` as it was; any other character (controls, & ' ( ) * =
// @ \ ^ _ ` ~, everything above 0x7E), or an index past the end, sets `ok`
// false and gives 0x2A.
uint8_t CharToByte(const std::u16string& text, size_t index, bool& ok);

// A reply byte as a reply character: 0x00..0x7F as themselves, 0x80..0xFF as
// U+FF80..U+FFFF (the byte taken as a signed 8-bit number, widened).
inline char16_t ReplyCharOfByte(uint8_t byte) {
  return static_cast<char16_t>(
      static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(byte))));
}

}  // namespace qelmor
