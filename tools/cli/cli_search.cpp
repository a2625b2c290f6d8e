// SPDX-License-Identifier: GPL-3.0-or-later
// qelmor-cli search: the address search of the window, for scripts and
// production test lines.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "cli_text.h"
#include "codec/utf8.h"
#include "command_registry.h"
#include "consoles/address_search.h"
#include "consoles/console_messages.h"
#include "consoles/exit_codes.h"
#include "consoles/module_scan.h"
#include "consoles/scan_plan.h"
#include "exchange_options.h"
#include "line_options.h"
#include "serial/serial_port.h"

namespace qelmor::cli {
namespace {

// The timing defaults are the shared read timing. A non-empty bauds string switches the command
// from the first-answer search to the module scan.
struct SearchArgs {
  LineOptions line;
  int first_wait_ms = kDefaultReadTiming.first_wait_ms;
  int poll_interval_ms = kDefaultReadTiming.poll_interval_ms;
  int max_polls = kDefaultReadTiming.max_polls;
  FastReadOptions fast;
  std::string bauds;  // a search across these rates, listing every module
};

// Every module at every rate of `args.bauds`: "NAME<TAB>AA<TAB>BAUD" each.
int RunModuleScan(const SearchArgs& args) {
  ModulePlan plan;
  const ScanListError error = ParseBaudList(args.bauds, plan.bauds);
  if (!error.ok()) {
    std::cerr << "qelmor-cli: " << ScanListMessage("--bauds", error) << "\n";
    return exit_code::kUsage;
  }
  // The probe timeout comes from the --timeout of the fast-read options, and it is used here
  // whether or not --fast was given.
  plan.timeout = std::chrono::milliseconds(args.fast.timeout_ms);
  LineOptions line = args.line;
  line.baud = plan.bauds.front();
  SerialPort port;
  if (!OpenPort(port, line)) return exit_code::kOpenFailed;
  LineSettingsOfIndices(BaudIndexOfRate(line.baud), IndexInTable(kParityLetters, line.parity[0]),
                        IndexInTable(kDataBitCounts, line.data),
                        IndexInTable(kStopBitCounts, line.stop), plan.frame);
  ModuleScan scan(plan);
  ModuleScanResult result;
  port.RunOnDevice([&](SerialDevice& device, Clock& clock, const StopCheck& stop) {
    result = scan.Run(
        device, clock,
        [](const FoundModule& module) {
          // Two uppercase hex digits plus the terminator; for example, address 10 prints as "0A".
          char address[3];
          std::snprintf(address, sizeof address, "%02X", module.address);
          std::cout << module.name << "\t" << address << "\t" << module.baud << std::endl;
        },
        {}, stop);
  });
  port.Close();
  // A lost port is checked first, so it decides the exit code even when modules were already
  // printed.
  if (result.port_gone) {
    std::cerr << "qelmor-cli: the port has gone\n";
    return exit_code::kPortFailed;
  }
  if (result.found == 0) {
    std::cerr << "qelmor-cli: " << ToUtf8(kNoConnection) << "\n";
    return exit_code::kNothing;
  }
  return exit_code::kOk;
}

// RunSearch either hands off to the module scan or runs the one-address search, stepping it with
// Tick until it goes idle and then printing the last tick's outcome.
int RunSearch(const SearchArgs& args) {
  // Both searches speak the character protocol, which a Modbus TCP server does not.
  if (RefusedForCharacters(args.line)) return exit_code::kUsage;
  // The module scan takes its timing from --timeout alone; --time1, --time2 and --max-num are not
  // passed to it.
  if (!args.bauds.empty()) return RunModuleScan(args);
  SerialPort port;
  port.first_wait_ms = args.first_wait_ms;
  port.poll_interval_ms = args.poll_interval_ms;
  port.max_polls = args.max_polls;
  // Fast read is applied after the fixed timings. It also sets the response time-out, even when
  // --fast is off.
  ApplyFastRead(args.fast, port);
  if (!OpenPort(port, args.line)) return exit_code::kOpenFailed;

  // No 150 ms timer here: the probes go out back to back, each waiting for
  // its reply as the window's do.
  AddressSearch search;
  search.Start();
  // Only the result of the final Tick is kept, and that is the one that carries the search's
  // outcome.
  AddressSearch::TickResult result;
  while (!search.idle()) result = search.Tick(port);
  port.Close();
  // A success prints the candidate address and the reply, tab-separated, on stdout. Any other
  // outcome prints the search's message on stderr and exits kNothing.
  if (result.outcome == AddressSearch::Outcome::kAnswered) {
    std::cout << ToUtf8(result.candidate) << "\t" << PrintableReply(result.reply) << "\n";
    return exit_code::kOk;
  }
  std::cerr << "qelmor-cli: " << ToUtf8(result.message) << "\n";
  return exit_code::kNothing;
}

void AddSearchCommand(CLI::App& app, std::vector<Command>& commands) {
  // Static so that the run closure reads the parsed values after CLI11 has filled them.
  static SearchArgs search;
  CLI::App* command = app.add_subcommand(
      "search",
      "Searches the line for a character-protocol device, as the window's search does: the "
      "probes $00M, $01M ... $FFM go out in turn, each waiting TIME1 ms and polling every "
      "TIME2 ms, until one brings any reply. Prints the address found (two hex digits) and "
      "the reply, separated by a tab; the reply prints as with `text`. Exit 0 found, 1 no "
      "device answered, 6 port not opened, 2 a modbus-tcp:// port (it takes Modbus requests "
      "only). With the default timing a line without a device "
      "takes about a minute, with --fast about half. A reply naming an address (!AA...) is "
      "credited to that address.");
  // The shared port, baud and frame options; their parity, data and stop also give the frame for
  // the --bauds scan.
  AddLineOptions(*command, search.line);
  command
      ->add_option("--time1", search.first_wait_ms,
                   WithDefault("wait after each probe, ms", kDefaultReadTiming.first_wait_ms))
      ->check(CLI::Range(0, 60000))
      ->type_name("MS");
  command
      ->add_option("--time2", search.poll_interval_ms,
                   WithDefault("wait after each poll, ms", kDefaultReadTiming.poll_interval_ms))
      ->check(CLI::Range(0, 60000))
      ->type_name("MS");
  command
      ->add_option("--max-num", search.max_polls,
                   WithDefault("most polls per probe", kDefaultReadTiming.max_polls))
      ->check(CLI::Range(0, kMaxPollsRange.max))
      ->type_name("N");
  AddFastReadOptions(*command, search.fast);
  command
      ->add_option("--bauds", search.bauds,
                   "search at each of these rates (e.g. 9600,19200; the frame of --parity, "
                   "--data and --stop) and list every module that answers, not only the first: "
                   "NAME<TAB>AA<TAB>BAUD a line as each answers. Each probe waits --timeout "
                   "(default 100 ms) for a reply to start and ends at its CR.")
      ->type_name("LIST");
  commands.push_back({command, [] { return RunSearch(search); }});
}

const Registration kRegistration(AddSearchCommand);

}  // namespace
}  // namespace qelmor::cli
