// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small text helpers shared by the codec's own files (not part of its API).

#include <cstdint>
#include <string>
#include <string_view>

namespace qelmor::codec_detail {

// The part of `text` that starts at `first` and has `count` characters,
// clamped like a string's Mid: a negative start counts as 0, a negative count
// as 0, and a part reaching past the end stops at the end.
std::u16string Mid(const std::u16string& text, int64_t first, int64_t count);

// The last `width` characters of `text` (all of it when it is shorter, none
// for a width below 1).
std::u16string Right(const std::u16string& text, int64_t width);

// ASCII text (digits, signs, letters) as a 16-bit text.
std::u16string Widen(std::string_view ascii);

// "%x", "%d", "%u" without the process locale.
std::u16string Hex(uint64_t value);
std::u16string Decimal(int64_t value);
std::u16string Unsigned(uint64_t value);

}  // namespace qelmor::codec_detail
