// SPDX-License-Identifier: GPL-3.0-or-later
#include "broken_pipe.h"

#include <csignal>

namespace qelmor::cli {

void IgnoreBrokenPipe() {
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace qelmor::cli
