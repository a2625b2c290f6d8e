// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Device paths of the platform's serial ports.

#include <string>

namespace qelmor {

// The path of the standard port COMn: \\.\COMn on Windows, /dev/ttyS(n-1) on
// POSIX.
std::u16string StandardPortPath(int number);

// What a scanned port's name is appended to: \\.\ on Windows, /dev/ on POSIX.
std::u16string ScannedPortPrefix();

}  // namespace qelmor
