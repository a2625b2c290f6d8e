// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/library_folder.h"

namespace qelmor {

std::string InstalledLibraryFolder() {
  return QELMOR_INSTALLED_LIBRARY_DIR;
}

}  // namespace qelmor
