// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/frame_text.h"

#include "codec/modbus_frame.h"
#include "codec/number_text.h"

namespace qelmor {

// Each byte takes three characters, so the text is 3 × count long and ends with a space, a length
// ParseFrameText reads back.
std::u16string FrameText(const uint8_t* bytes, size_t count) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string text;
  text.reserve(count * 3);
  for (size_t k = 0; k < count; ++k) {
    text += kDigits[bytes[k] >> 4];
    text += kDigits[bytes[k] & 0x0F];
    text += u' ';
  }
  return text;
}

ParsedFrame ParseFrameText(const std::u16string& text) {
  ParsedFrame parsed;
  const size_t length = text.size();
  // For example "01 0" is four characters long: its last group has one digit.
  if (length % 3 == 1) {
    parsed.result = FrameParse::kMalformedLength;
    return parsed;
  }
  // A last group without its trailing space still counts: "01 03" is five characters long and
  // gives 1 + 1 = 2 bytes. Empty text gives no bytes and is parsed.
  const size_t count = length / 3 + (length % 3 == 2 ? 1 : 0);
  parsed.bytes.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    // A group of minus signs only leaves the flag alone: it holds no illegal
    // character, so it counts as parsed (value 0).
    bool ok = true;
    // Only the two digit positions are read; the third character of a group is never looked at.
    const int32_t value = ParseField(text.substr(3 * i, 2), 16, ok);
    if (!ok) {
      parsed.result = FrameParse::kNotHex;
      parsed.bytes.clear();
      return parsed;
    }
    parsed.bytes.push_back(static_cast<uint8_t>(value & 0xFF));
  }
  return parsed;
}

std::u16string LineBreaksAsSpaces(std::u16string_view text) {
  std::u16string read;
  read.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      // CR LF becomes a single space, not two.
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      read += u' ';
    } else {
      read += text[i];
    }
  }
  return read;
}

}  // namespace qelmor
