// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversions between the core's 16-bit texts and UTF-8 at the edges
// (command line, files, test output).

#include <string>
#include <string_view>

namespace qelmor {

// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// Malformed sequences become U+FFFD.
std::u16string FromUtf8(std::string_view text);

}  // namespace qelmor
