// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/port_paths.h"

#include "codec/utf8.h"

namespace qelmor {

std::u16string StandardPortPath(int number) {
  return u"/dev/ttyS" + FromUtf8(std::to_string(number - 1));
}

std::u16string ScannedPortPrefix() {
  return u"/dev/";
}

}  // namespace qelmor
