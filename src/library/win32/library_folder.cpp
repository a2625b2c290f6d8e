// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/library_folder.h"

namespace qelmor {

// Installed or unpacked, the library sits beside the program.
std::string InstalledLibraryFolder() {
  return {};
}

}  // namespace qelmor
