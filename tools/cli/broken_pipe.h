// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A reader that goes away (`| head -1`) must end a long command's output,
// not the program: the write then fails and the command stops by itself.

namespace qelmor::cli {

// Writes to a closed pipe fail instead of killing the program (POSIX); a
// no-op where there is no such signal.
void IgnoreBrokenPipe();

}  // namespace qelmor::cli
