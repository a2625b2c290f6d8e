// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/library_folder.h"

#include <filesystem>

namespace qelmor {

std::string InstalledLibraryFolder() {
  return QELMOR_INSTALLED_LIBRARY_DIR;
}

std::string DemoLibraryFolder() {
  std::error_code ec;
  // The build-tree folder wins when it is an existing directory; an error from the check counts as
  // absent.
  if (std::filesystem::is_directory(QELMOR_BUILD_LIBRARY_DIR, ec)) return QELMOR_BUILD_LIBRARY_DIR;
  return InstalledLibraryFolder();
}

}  // namespace qelmor
