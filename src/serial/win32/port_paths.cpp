// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/port_paths.h"

#include <string>

namespace qelmor {

// Number 3 gives \\.\COM3. The device-namespace prefix also reaches ports numbered above 9.
std::u16string StandardPortPath(int number) {
  const std::string digits = std::to_string(number);
  return u"\\\\.\\COM" + std::u16string(digits.begin(), digits.end());
}

std::u16string ScannedPortPrefix() {
  return u"\\\\.\\";
}

// Returns the path unchanged and ignores the second argument.
std::u16string StablePortPath(const std::u16string& path, const std::string&) {
  return path;
}

// Always reports the path as present.
bool PortPathMissing(const std::u16string&) {
  return false;
}

}  // namespace qelmor
