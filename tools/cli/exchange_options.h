// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Options that several exchange subcommands share: the fast read and the
// repeat loop. The loop is the one place where repeated exchanges run, one
// report each, so that whatever follows every exchange plugs in here.

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "record/exchange_record.h"
#include "consoles/line_result.h"
#include "serial/read_timing.h"
#include "serial/serial_port.h"

namespace qelmor::cli {

// An option's help text ending "(default N)".
std::string WithDefault(std::string_view help, int value);

struct FastReadOptions {
  bool fast = false;
  int timeout_ms = kDefaultReadTiming.response_timeout_ms;
};

// Adds --fast and --timeout MS.
void AddFastReadOptions(CLI::App& command, FastReadOptions& options);
void ApplyFastRead(const FastReadOptions& options, SerialPort& port);

struct RepeatOptions {
  int count = 1;
  int period_ms = 1000;
  CLI::Option* repeat = nullptr;
  // --repeat was given: text and hex then print record lines.
  bool given() const { return repeat != nullptr && repeat->count() > 0; }
};

// Adds --repeat N and --period MS.
void AddRepeatOptions(CLI::App& command, RepeatOptions& options);

// What one exchange gives the loop.
struct ExchangeReport {
  int exit_code = 0;
  std::string line;       // printed on stdout, one line
  std::string problem;    // printed on stderr when not empty
  bool ends_run = false;  // the line cannot go on (the write failed)
  // The console's record line of the exchange, when it makes one.
  std::optional<RecordEntry> record;
};
// The report of `result` as the table says (exit code and problem), with
// no line: the caller adds what the exchange printed or recorded.
ExchangeReport ReportOf(ExchangeResult result);
// The line cannot go on (exit_code::kPortFailed), as the write failed or the
// port has gone (the connection to a port server lost, a device unplugged).
// The report of an exchange that failed its write or found its port gone.
ExchangeReport PortFailedReport(const LineResult& line);

// Sees every report, after it is printed; false ends the run there.
using ExchangeObserver = std::function<bool(const ExchangeReport&)>;

// Runs `exchange` options.count times, one start every period (back to back
// when an exchange takes longer), printing each report (with --repeat, the
// problem stands on the line of an exchange that has none). Stops early at a
// report that ends the run, or when the observer says so. Returns 0 when every
// exchange gave 0, else the
// exit code of the first that did not.
int RunRepeated(const RepeatOptions& options, const std::function<ExchangeReport()>& exchange,
                const ExchangeObserver& observer = {});

}  // namespace qelmor::cli
