// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange_options.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "codec/utf8.h"
#include "consoles/console_messages.h"
#include "consoles/exit_codes.h"

namespace qelmor::cli {

// For example, ("most polls", 10) gives "most polls (default 10)".
std::string WithDefault(std::string_view help, int value) {
  return std::string(help) + " (default " + std::to_string(value) + ")";
}

void AddFastReadOptions(CLI::App& command, FastReadOptions& options) {
  command.add_flag("--fast", options.fast,
                   "end each exchange as soon as its reply is complete (a CR, or a Modbus frame "
                   "as long as its header says); the fixed waits stay the upper bound");
  command
      .add_option("--timeout", options.timeout_ms,
                  WithDefault("with --fast: give up a silent device after this many ms",
                              kDefaultReadTiming.response_timeout_ms))
      ->check(CLI::Range(kResponseTimeoutRange.min, kResponseTimeoutRange.max))
      ->type_name("MS");
}

// Both fields are always set; the time-out takes the --timeout value, or its default, even without
// --fast.
void ApplyFastRead(const FastReadOptions& options, SerialPort& port) {
  port.fast_read = options.fast;
  port.response_timeout_ms = options.timeout_ms;
}

// The --repeat option is kept so that whether it was given can be asked later, which makes the
// loop print record lines.
void AddRepeatOptions(CLI::App& command, RepeatOptions& options) {
  options.repeat =
      command.add_option("--repeat", options.count, "run the exchange N times (default 1)");
  options.repeat->check(CLI::Range(1, 1'000'000'000))->type_name("N");
  command
      .add_option("--period", options.period_ms,
                  "with --repeat: ms from the start of one exchange to the next (default 1000; "
                  "an exchange that takes longer is followed at once)")
      ->check(CLI::Range(0, 3'600'000))
      ->type_name("MS");
}

// The exit code comes from the result's texts and the problem from ProblemOf. A result that never
// went on the line ends the run.
ExchangeReport ReportOf(ExchangeResult result) {
  const ResultTexts& texts = TextsOf(result);
  ExchangeReport report;
  report.exit_code = texts.exit_code;
  report.problem = ProblemOf(result);
  // A refused command or a failed write cannot go on.
  report.ends_run = !WentOnLine(result);
  return report;
}

// A line result whose device is not gone is treated as a failed write. A gone device uses the
// port's detail, or the general port-gone text when there is none.
ExchangeReport PortFailedReport(const LineResult& line) {
  if (!line.device_gone) return ReportOf(ExchangeResult::kWriteFailed);
  ExchangeReport report;
  report.exit_code = exit_code::kPortFailed;
  report.ends_run = true;
  report.problem = line.gone_detail.empty() ? ToUtf8(kPortGone) : line.gone_detail;
  return report;
}

// Runs the exchange count times, each one period after the previous start, and stops early on a
// run-ending report or when the observer says no. It returns the first non-zero exit code, or 0.
int RunRepeated(const RepeatOptions& options, const std::function<ExchangeReport()>& exchange,
                const ExchangeObserver& observer) {
  using Steady = std::chrono::steady_clock;
  int exit_code = 0;
  auto next_start = Steady::now();
  for (int i = 0; i < options.count; ++i) {
    // The first exchange starts at once; later ones wait for their scheduled start.
    if (i > 0) std::this_thread::sleep_until(next_start);
    // The next start is one period after this start, or now if that time has already passed. With
    // period 1000 and an exchange started at 0 that takes 1500, the next starts at 1500 and the
    // one after at 2000.
    next_start = std::max(next_start + std::chrono::milliseconds(options.period_ms), Steady::now());
    const ExchangeReport report = exchange();
    // A run-ending report prints nothing on stdout. With --repeat, every report prints a line;
    // without it, a report prints only when it succeeded or has a line.
    if (!report.ends_run && (options.given() || report.exit_code == 0 || !report.line.empty())) {
      // A failed exchange of a loop says why on its line rather than leave it blank.
      std::cout << (report.line.empty() ? report.problem : report.line) << "\n" << std::flush;
    }
    if (!report.problem.empty()) std::cerr << "qelmor-cli: " << report.problem << "\n";
    // A missing observer means carry on; an observer that returns false stops the loop after this
    // report is counted.
    const bool go_on = !observer || observer(report);
    // Only the first failing exchange's code is kept, as the --repeat help text says.
    if (exit_code == 0) exit_code = report.exit_code;
    if (report.ends_run || !go_on) break;
  }
  return exit_code;
}

}  // namespace qelmor::cli
