// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_options.h"

#include <iostream>

namespace qelmor::cli {

void AddLogOptions(CLI::App& command, LogOptions& options) {
  command
      .add_option("--log", options.file,
                  "append each exchange's record line to FILE as it happens, flushed line by "
                  "line (an exchange with no reply too); a failed write leaves FILE ending at "
                  "its last whole line and stops the run with exit 9; at 10 MB the file becomes FILE.1 (FILE.1 becomes FILE.2 ...) and at most "
                  "5 files are kept")
      ->type_name("FILE");
  command.add_flag("--csv", options.csv,
                   "with --log: one CSV row per exchange (ISO time, command, reply, then the "
                   "reply's values); also chosen by a FILE ending in .csv");
}

bool ExchangeLog::Open(const LogOptions& options) {
  // Without --log nothing is opened; the observer then lets every report through, as the writer
  // stays closed.
  if (options.file.empty()) return true;
  // --csv forces CSV; otherwise FormatForName picks the format from the file name.
  const RecordFileFormat format =
      options.csv ? RecordFileFormat::kCsv : FormatForName(options.file);
  const std::string error = writer.Open(options.file, format);
  if (error.empty()) return true;
  std::cerr << "qelmor-cli: cannot write the log: " << error << "\n";
  return false;
}

ExchangeObserver ExchangeLog::Observer() {
  return [this](const ExchangeReport& report) {
    // A report with no record line, or a run with no open log, never stops the loop.
    if (!writer.is_open() || !report.record) return true;
    const std::string error = writer.Append(*report.record);
    if (error.empty()) return true;
    std::cerr << "qelmor-cli: cannot write the log, stopping: " << error << "\n";
    // The writer is closed and failed set, so later reports pass through unlogged and Result
    // returns kLogFailed.
    writer.Close();
    failed = true;
    return false;
  };
}

}  // namespace qelmor::cli
