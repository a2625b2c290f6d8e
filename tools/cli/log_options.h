// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --log FILE [--csv]: every exchange's record line appended to a file as it
// happens, flushed line by line and rotated by size, as the window's log.

#include <CLI/CLI.hpp>

#include <string>

#include "consoles/exit_codes.h"
#include "record/record_file.h"
#include "exchange_options.h"

namespace qelmor::cli {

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
  // (the file then ends at its last whole line) is said on stderr and ends
  // the run: a loop that can no longer log is not left running unlogged.
  ExchangeObserver Observer();
  // The run's exit code, or exit_code::kLogFailed when the log failed.
  int Result(int run_code) const { return failed ? exit_code::kLogFailed : run_code; }

 private:
  RecordWriter writer;
  bool failed = false;
};

}  // namespace qelmor::cli
