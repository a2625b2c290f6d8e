// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

#include "codec/text_between.h"
#include "codec/text_piece.h"

namespace qelmor {

namespace {
int64_t Find(const std::u16string& text, const std::u16string& what) {
  const size_t at = text.find(what);
  return at == std::u16string::npos ? -1 : static_cast<int64_t>(at);
}
}  // namespace

std::u16string TextBetween(const std::u16string& text, const std::u16string& open,
                           const std::u16string& close) {
  // Both marks are searched from the start of the text, each on its own; a mark that is not found
  // gives -1.
  const int64_t a = Find(text, open);
  const int64_t b = Find(text, close);
  // The part starts one character after the open mark: in "ab(cd)e" a is 2 and b is 5, giving
  // Mid(text, 3, 2), which is "cd".
  return codec_detail::Mid(text, a + 1, b - a - 1);
}

std::u16string TextBetweenPair(const std::u16string& text, const std::u16string& pair) {
  const std::u16string open = pair.substr(0, 1);
  // An empty pair makes both marks empty, each found at 0, so the count is -1 and Mid gives
  // nothing.
  const std::u16string close = pair.empty() ? std::u16string() : pair.substr(pair.size() - 1);
  return TextBetween(text, open, close);
}

}  // namespace qelmor
