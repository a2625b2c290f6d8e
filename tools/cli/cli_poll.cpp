// SPDX-License-Identifier: GPL-3.0-or-later
// qelmor-cli poll: runs a workspace's polls headless, one line a poll cycle,
// optionally a CSV row each.

#include <iostream>
#include <map>
#include <string>

#include "codec/utf8.h"
#include "command_registry.h"
#include "record/exchange_record.h"
#include "consoles/exchange_result.h"
#include "consoles/exit_codes.h"
#include "consoles/poll_log.h"
#include "consoles/poll_scheduler.h"
#include "consoles/port_poll_exchange.h"
#include "record/record_file.h"
#include "consoles/workspace_file.h"
#include "exchange_options.h"
#include "library/file_bytes.h"
#include "line_options.h"
#include "log_options.h"
#include "serial/serial_port.h"

namespace qelmor::cli {
namespace {

// Filled by the options in AddPollCommand. An empty port means the workspace's own port is used. A
// cycles value of 0 means no stop after a count. An empty csv means no CSV log is written.
struct PollArgs {
  std::string file;
  std::string port;
  int cycles = 0;
  std::string csv;
};

// Reads the file's bytes and parses them as a workspace. A read error or a workspace problem goes
// to stderr, the problem prefixed with the path. Both failures return nullopt, which RunPoll turns
// into the usage exit code.
std::optional<Workspace> LoadWorkspace(const std::string& path) {
  std::string error;
  const auto bytes = ReadFileBytes(path, error);
  if (!bytes) {
    std::cerr << "qelmor-cli: " << error << "\n";
    return std::nullopt;
  }
  // The view reads straight from `bytes`, so it is only valid while `bytes` lives, which is for
  // this call.
  const WorkspaceRead read =
      ReadWorkspace(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (read.problem) {
    std::cerr << "qelmor-cli: " << path << ": " << WorkspaceProblemText(*read.problem) << "\n";
    return std::nullopt;
  }
  return read.workspace;
}

// Opens the CSV log for appending (the path is UTF-8: the wide command line on Windows).
bool OpenCsv(RecordWriter& csv, const std::string& path, const std::vector<Poll>& polls,
             bool one_based) {
  // OpenPollCsv signals success with an empty string; any other text is the error, printed here
  // before false is returned.
  const std::string error = OpenPollCsv(csv, path, polls, one_based);
  if (!error.empty()) std::cerr << "qelmor-cli: " << error << "\n";
  return error.empty();
}

int RunPoll(const PollArgs& args) {
  std::optional<Workspace> workspace = LoadWorkspace(args.file);
  if (!workspace) return exit_code::kUsage;
  LineOptions line;
  // --port, when given, wins over the workspace; the workspace's port is only the fallback.
  line.port = args.port.empty() ? workspace->line.port : args.port;
  if (line.port.empty()) {
    std::cerr << "qelmor-cli: the workspace names no port: give --port\n";
    return exit_code::kUsage;
  }
  line.baud = workspace->line.baud;
  // The workspace keeps parity as one letter, while LineOptions takes it as a one-character
  // string.
  line.parity = std::string(1, workspace->line.parity);
  line.data = workspace->line.data_bits;
  line.stop = workspace->line.stop_bits;
  SerialPort port;
  // The workspace's response time-out is set before the port is opened, so it already holds for
  // the first exchange.
  port.response_timeout_ms = workspace->line.response_timeout_ms;
  if (!OpenPort(port, line)) return exit_code::kOpenFailed;
  RecordWriter csv;
  // The CSV is opened only after the port, so a port that fails to open returns kOpenFailed
  // without creating or touching the CSV file.
  if (!args.csv.empty() &&
      !OpenCsv(csv, args.csv, workspace->polls, workspace->one_based_addresses)) {
    return exit_code::kLogFailed;
  }

  // One clock drives both the scheduler's timing and the sleep below, so the waits it reports
  // match the time it reads.
  const std::unique_ptr<Clock> clock = MakeSystemClock();
  PortPollExchange exchange(port);
  PollScheduler scheduler(workspace->polls, exchange, *clock);
  // Start has to come before the first RunNext.
  scheduler.Start();
  int code = exit_code::kOk;
  for (;;) {
    // Each step is one of four cases. Waiting means sleep the given time and ask again. Idle means
    // no poll can run. Served means one poll cycle ended. Any other kind is taken as the port
    // gone.
    const PollStep step = scheduler.RunNext();
    if (step.kind == PollStep::Kind::kWaiting) {
      clock->Sleep(static_cast<int>(step.wait.count()));
      continue;
    }
    if (step.kind == PollStep::Kind::kIdle) {
      std::cerr << "qelmor-cli: no poll is on\n";
      // If no cycle has failed yet, an idle scheduler is a usage error. Otherwise the first failed
      // cycle's code is kept.
      return code == exit_code::kOk ? exit_code::kUsage : code;
    }
    // Every kind that is neither waiting, idle nor served ends the run as a port failure. The
    // port's gone detail is appended when it has one.
    if (step.kind != PollStep::Kind::kServed) {
      const std::string detail = port.GoneDetail();
      std::cerr << "qelmor-cli: the port has gone" << (detail.empty() ? "" : ": " + detail) << "\n";
      return exit_code::kPortFailed;
    }
    const PollStatus& status = scheduler.status(step.poll);
    // std::endl flushes after each cycle, so a script reading the pipe sees every line as it
    // happens.
    std::cout << ToUtf8(PollCycleLine(scheduler.poll(step.poll), step.poll, status,
                                       workspace->one_based_addresses)) << std::endl;
    if (csv.is_open()) {
      const std::string error = csv.AppendLine(
          PollCsvRow(IsoTime(MakeNoteEntry(LocalNow(), u"")), workspace->polls, step.poll, status));
      if (!error.empty()) {
        std::cerr << "qelmor-cli: " << error << "\n";
        return exit_code::kLogFailed;
      }
    }
    // Only the first non-ok outcome sets the code; later cycles never overwrite it.
    if (code == exit_code::kOk) code = ExitCodeOf(step.outcome);
    // With --cycles N, the run ends once every poll that is enabled and passes its check has
    // reached N cycles. Disabled or failing polls are skipped. For example, with N=3 and two
    // running polls at 3 and 2 cycles, `done` stays false. If no poll counts, `done` stays true
    // and the run returns after this step.
    if (args.cycles > 0) {
      bool done = true;
      for (size_t i = 0; i < scheduler.size(); ++i) {
        const bool runs = scheduler.poll(i).enabled && scheduler.check(i).ok();
        if (runs && scheduler.status(i).cycles < args.cycles) done = false;
      }
      if (done) return code;
    }
  }
}

void AddPollCommand(CLI::App& app, std::vector<Command>& commands) {
  // Static so that the run closure, called after parsing, reads the values CLI11 parsed into it.
  static PollArgs poll;
  CLI::App* command = app.add_subcommand(
      "poll",
      "Runs the polls of a workspace file (docs/workspace-file.md) on its port, each on its "
      "period, one exchange at a time, with the fast read and the file's response time-out. "
      "Prints a line for every poll cycle: the poll's name, then name=value for each row, or "
      "what went wrong (no reply, the exception named, the bad reply), tab-separated; "
      "\"late N ms\" at the end of a cycle that started half its period or more later than a "
      "period after the one before. Runs until "
      "interrupted, or until every poll that is on has run --cycles times. Exit 0 when every "
      "cycle was good, else the code of the first that was not: 1 no reply, 7 exception, 8 bad "
      "reply; 5 the port gone, 6 port not opened, 9 the CSV file not written, 2 usage or a bad "
      "workspace file (what is wrong named: the field, the poll, the row).");
  command->add_option("FILE", poll.file, "the workspace file")->required();
  command->add_option("--port", poll.port, "the port, instead of the workspace's")
      ->type_name("PORT");
  // 0 turns the stop-after-N test in RunPoll off entirely.
  command->add_option("--cycles", poll.cycles, "stop after every poll has run N times (0: never)")
      ->check(CLI::Range(0, 1'000'000'000))
      ->type_name("N");
  command
      ->add_option("--csv", poll.csv,
                   "append one CSV row per poll cycle: time, poll, status, then a column for "
                   "every row of every poll (a new file starts with the header)")
      ->type_name("FILE");
  // The closure runs only if this subcommand is the one chosen.
  commands.push_back({command, [] { return RunPoll(poll); }});
}

// This static object's constructor hands AddPollCommand to the registry when the program starts.
const Registration kRegistration(AddPollCommand);

}  // namespace
}  // namespace qelmor::cli
