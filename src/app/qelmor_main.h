// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's whole start: the command line, the application object, the
// main window and the event loop. main() is only this call, so a benchmark
// can start the program exactly as a user does.

namespace qelmor::app {

int QelmorMain(int argc, char* argv[]);

}  // namespace qelmor::app
