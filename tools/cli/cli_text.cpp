// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli_text.h"

#include <cstdio>

#include "codec/register_format.h"
#include "codec/utf8.h"

namespace qelmor::cli {

// The backslash is tested first so that it is doubled and not passed through as printable. Only
// the low byte is printed for other characters, so U+FF80 prints as \x80 and CR prints as \x0d.
std::string PrintableReply(const std::u16string& reply) {
  std::string text;
  for (char16_t c : reply) {
    if (c == u'\\') {
      text += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c & 0xFF));
      text += escaped;
    }
  }
  return text;
}

// Each entry starts with a newline and an indent, so the list can be appended directly to an
// option's help text.
std::string FormatList() {
  std::string list;
  for (int i = 0; i < kRegisterFormatCount; ++i) {
    list += "\n  " + std::to_string(i) + " " +
            ToUtf8(RegisterFormatName(static_cast<RegisterFormat>(i)));
  }
  return list;
}

}  // namespace qelmor::cli
