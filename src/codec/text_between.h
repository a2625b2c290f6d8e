// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The part of a text between two marks, as library records and port names
// hold their fields.

#include <string>

namespace qelmor {

// The part after the first `open` up to the first `close`, clamped like Mid.
std::u16string TextBetween(const std::u16string& text, const std::u16string& open,
                           const std::u16string& close);
// TextBetween with the first and the last character of `pair` ("()", "[]").
std::u16string TextBetweenPair(const std::u16string& text, const std::u16string& pair);

}  // namespace qelmor
