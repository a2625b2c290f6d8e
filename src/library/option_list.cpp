// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/option_list.h"

#include "codec/number_text.h"
#include "codec/text_between.h"

namespace qelmor {

std::vector<std::u16string> SplitOptionList(const std::u16string& list) {
  std::vector<std::u16string> entries;
  size_t start = 0;
  // Each piece before a ';' is one entry, empty ones included: "a;;b;c" gives "a", "" and "b", and
  // drops "c".
  for (size_t end = list.find(u';'); end != std::u16string::npos; end = list.find(u';', start)) {
    entries.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

std::u16string OptionCode(const std::u16string& entry) {
  return TextBetween(entry, u"<", u">");
}

std::u16string OptionCodeAt(const std::vector<std::u16string>& entries, int index) {
  // A negative or past-the-end index gives the same empty code as an entry without "<" and ">".
  if (index < 0 || index >= static_cast<int>(entries.size())) return {};
  return OptionCode(entries[static_cast<size_t>(index)]);
}

}  // namespace qelmor
