// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line options of every subcommand that opens a port, and the opening
// itself, so that all of them take a port the same way.

#include <CLI/CLI.hpp>

#include <string>

#include "serial/serial_port.h"

namespace qelmor::cli {

struct LineOptions {
  std::string port;  // a name of the standard list (COM1..COM99) or a device path
  unsigned baud = 9600;
  std::string parity = "N";
  int data = 8;
  int stop = 1;
};

// Adds --port (required), --baud, --parity, --data and --stop to `command`.
void AddLineOptions(CLI::App& command, LineOptions& options);

// Opens `port` on the line the options give. A name of the standard list is
// looked up there; anything else is taken as a device path. On failure
// prints why on stderr and returns false.
bool OpenPort(SerialPort& port, const LineOptions& options);

// True (with the reason on stderr) when the options name a Modbus TCP
// server, which a character-protocol command cannot use: nothing is opened.
bool RefusedForCharacters(const LineOptions& options);

}  // namespace qelmor::cli
