// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where library files are looked for when none is named.

#include <string>

namespace qelmor {

// The installed library folder, <prefix>/share/qelmor/Library; empty on
// Windows, where the library sits beside the program.
std::string InstalledLibraryFolder();

}  // namespace qelmor
