// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Command-line text is UTF-8 on every platform, as the subcommands expect
// (radix names such as "10进制", library labels).

#include <string>
#include <vector>

namespace qelmor::cli {

// The program's arguments in UTF-8. On Windows they come from the wide
// command line, since `argv` holds them in the ANSI code page, which loses
// what it cannot encode; a console there is also switched to UTF-8 output.
std::vector<std::string> Utf8CommandLine(int argc, char** argv);

}  // namespace qelmor::cli
