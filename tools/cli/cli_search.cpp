// SPDX-License-Identifier: GPL-3.0-or-later
// qelmor-cli search: the address search of the window, for scripts and
// production test lines.

#include <iostream>
#include <string>

#include "cli_text.h"
#include "codec/utf8.h"
#include "command_registry.h"
#include "consoles/address_search.h"
#include "consoles/exit_codes.h"
#include "exchange_options.h"
#include "line_options.h"
#include "serial/serial_port.h"

namespace qelmor::cli {
namespace {

struct SearchArgs {
  LineOptions line;
  int first_wait_ms = 200;
  int poll_interval_ms = 18;
  int max_polls = 250;
  FastReadOptions fast;
};

int RunSearch(const SearchArgs& args) {
  SerialPort port;
  port.first_wait_ms = args.first_wait_ms;
  port.poll_interval_ms = args.poll_interval_ms;
  port.max_polls = args.max_polls;
  ApplyFastRead(args.fast, port);
  if (!OpenPort(port, args.line)) return exit_code::kOpenFailed;

  // No 150 ms timer here: the probes go out back to back, each waiting for
  // its reply as the window's do.
  AddressSearch search;
  search.Start();
  AddressSearch::TickResult result;
  while (!search.idle()) result = search.Tick(port);
  port.Close();
  if (result.outcome == AddressSearch::Outcome::Hit) {
    std::cout << ToUtf8(result.candidate) << "\t" << PrintableReply(result.reply) << "\n";
    return exit_code::kOk;
  }
  std::cerr << "qelmor-cli: " << ToUtf8(result.message) << "\n";
  return exit_code::kNothing;
}

void AddSearchCommand(CLI::App& app, std::vector<Command>& commands) {
  static SearchArgs search;
  CLI::App* command = app.add_subcommand(
      "search",
      "Searches the line for a character-protocol device, as the window's search does: the "
      "probes $00M, $01M ... $FFM go out in turn, each waiting TIME1 ms and polling every "
      "TIME2 ms, until one brings any reply. Prints the address found (two hex digits) and "
      "the reply, separated by a tab; the reply prints as with `text`. Exit 0 found, 1 no "
      "device answered, 6 port not opened. With the default timing a line without a device "
      "takes about a minute, with --fast about half. A reply naming an address (!AA...) is "
      "credited to that address.");
  AddLineOptions(*command, search.line);
  command->add_option("--time1", search.first_wait_ms, "wait after each probe, ms (default 200)")
      ->check(CLI::Range(0, 60000))
      ->type_name("MS");
  command->add_option("--time2", search.poll_interval_ms, "wait after each poll, ms (default 18)")
      ->check(CLI::Range(0, 60000))
      ->type_name("MS");
  command->add_option("--max-num", search.max_polls, "most polls per probe (default 250)")
      ->check(CLI::Range(0, kMaxPollsRange.max))
      ->type_name("N");
  AddFastReadOptions(*command, search.fast);
  commands.push_back({command, [] { return RunSearch(search); }});
}

const Registration kRegistration(AddSearchCommand);

}  // namespace
}  // namespace qelmor::cli
