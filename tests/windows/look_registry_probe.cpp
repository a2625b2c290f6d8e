// SPDX-License-Identifier: GPL-3.0-or-later
// Reads or writes the stored look through the window's own settings code, so
// that look_registry_test.sh can check with `reg query` where it lands.
//   look_registry_probe read | write ID

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/looks/look.h"

using qelmor::gui::ReadStoredLook;
using qelmor::gui::WriteStoredLook;

int main(int argc, char* argv[]) {
  if (argc == 2 && std::strcmp(argv[1], "read") == 0) {
    std::printf("%u\n", ReadStoredLook());
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "write") == 0) {
    WriteStoredLook(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
    return 0;
  }
  std::fputs("usage: look_registry_probe read | write ID\n", stderr);
  return 2;
}
