// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// 8-bit library text. Libraries are written on Chinese Windows, so off
// Windows 8-bit text is GBK (code page 936); this is the one place to change
// when the platform's own code page should be used instead.

#include <optional>
#include <string>
#include <string_view>

namespace qelmor {

// Bytes that are not valid GBK become U+FFFD, one per bad byte.
std::u16string AnsiToWide(std::string_view bytes);

// The GBK bytes of `text`, or nothing when a character has no GBK form.
std::optional<std::string> WideToAnsi(std::u16string_view text);

}  // namespace qelmor
