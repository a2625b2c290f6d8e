// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// atof in the classic "C" locale whatever locale the process runs in, so the
// decimal point is always '.'. Like atof it skips leading blanks, reads the
// longest prefix that is a number (decimal with optional point and exponent,
// and, as C's strtod, also hexadecimal "0x1.8p3", "inf", "infinity", "nan"),
// gives 0 when there is none, and gives an infinity of the number's sign when
// the value is too large.

#include <string>

namespace qelmor {

double AtofClassic(const std::string& text);

}  // namespace qelmor
