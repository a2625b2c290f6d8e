// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --log FILE [--csv]: every exchange's record line appended to a file as it
// happens, flushed line by line and rotated by size, as the window's log.

#include <CLI/CLI.hpp>

#include <string>

#include "consoles/record_file.h"
#include "exchange_options.h"

namespace qelmor::cli {

// The log file cannot be opened or written.
inline constexpr int kExitLogFailed = 9;

struct LogOptions {
  std::string file;
  bool csv = false;
};

// Adds --log FILE and --csv.
void AddLogOptions(CLI::App& command, LogOptions& options);

class ExchangeLog {
 public:
  // Opens the log when one was asked for; false (the reason on stderr) when
  // it cannot be written.
  bool Open(const LogOptions& options);
  // Appends the record line of every exchange that made one. A failed write
  // is said once on stderr and ends the logging.
  ExchangeObserver Observer();
  // The run's exit code, or kExitLogFailed when the log failed in a run that
  // went well otherwise.
  int Result(int exit_code) const { return exit_code == 0 && failed ? kExitLogFailed : exit_code; }

 private:
  RecordWriter writer;
  bool failed = false;
};

}  // namespace qelmor::cli
