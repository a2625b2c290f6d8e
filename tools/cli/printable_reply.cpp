/*
 * Turns a reply into one line of printable ASCII: a backslash is doubled, 0x20 to 0x7E kept, and
 * anything else written as \xHH of its low byte.
 */
#include "printable_reply.h"

#include <cstdio>

namespace qelmor::cli {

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

}  // namespace qelmor::cli
