// SPDX-License-Identifier: GPL-3.0-or-later
#include "broken_pipe.h"

namespace qelmor::cli {

// A write to a closed pipe fails with an error on Windows; nothing to set.
void IgnoreBrokenPipe() {}

}  // namespace qelmor::cli
