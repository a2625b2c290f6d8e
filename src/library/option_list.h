// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The option list a library record offers in the option dialog: entries each
// ended by ";", the code of an entry between "<" and ">".

#include <string>
#include <vector>

namespace qelmor {

// Entries exactly as written; text after the last ";" is not an entry.
std::vector<std::u16string> SplitOptionList(const std::u16string& list);

// The text after the first "<" up to the first ">" (TextBetween's rule).
std::u16string OptionCode(const std::u16string& entry);

// The code of entry `index`, empty when there is no such entry.
std::u16string OptionCodeAt(const std::vector<std::u16string>& entries, int index);

}  // namespace qelmor
