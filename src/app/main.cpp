// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qelmor_main.h"

// Hands the whole start to QelmorMain and returns its exit code.
int main(int argc, char* argv[]) {
  return qelmor::app::QelmorMain(argc, argv);
}
