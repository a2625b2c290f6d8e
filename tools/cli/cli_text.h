// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts that several subcommands print.

#include <string>

namespace qelmor::cli {

// A character reply for a terminal or a script: printable ASCII as it is,
// a backslash doubled, and every other byte (controls such as the closing
// CR, and bytes 0x80..0xFF, which arrive as U+FF80..U+FFFF) as \xNN.
std::string PrintableReply(const std::u16string& reply);

// The reply data formats for --help: one "  N name" line each.
std::string FormatList();

}  // namespace qelmor::cli
