// SPDX-License-Identifier: GPL-3.0-or-later
#include <locale.h>
#include <stdlib.h>

#include "codec/atof_classic.h"

namespace qelmor {

// Parses with strtod_l in a "C" locale created once, on first call, so '.' is always the decimal
// point whatever the process locale.
double AtofClassic(const std::string& text) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text.c_str(), nullptr, c_locale);
}

}  // namespace qelmor
