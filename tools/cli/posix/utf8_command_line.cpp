// SPDX-License-Identifier: GPL-3.0-or-later
#include "utf8_command_line.h"

namespace qelmor::cli {

// POSIX programs get their arguments as the bytes given, UTF-8 here.
std::vector<std::string> Utf8CommandLine(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace qelmor::cli
