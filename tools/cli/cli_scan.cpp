// SPDX-License-Identifier: GPL-3.0-or-later
// qelmor-cli scan: finds Modbus devices of unknown address and line
// settings, one line on stdout per device as it is found.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "broken_pipe.h"
#include "codec/utf8.h"
#include "command_registry.h"
#include "consoles/exit_codes.h"
#include "consoles/slave_scan.h"
#include "exchange_options.h"
#include "line_options.h"
#include "serial/network_port.h"
#include "serial/serial_port.h"

namespace qelmor::cli {
namespace {

// Set by SIGINT (or SIGTERM): the scan stops at its next wait.
std::atomic<bool> interrupted{false};
// The handler only stores to an atomic flag; the scan reads the flag through its stop check and
// ends at its next wait.
extern "C" void OnInterrupt(int) { interrupted = true; }

// The defaults apply when an option is absent: ids 1 to 247, 9600 baud, 8N1, 100 ms, register 0,
// function 3, identity asked.
struct ScanArgs {
  std::string port;
  std::string ids = "1-247";
  std::string bauds = "9600";
  std::string formats = "8N1";
  int timeout_ms = 100;
  int address = 0;
  int function = 3;
  bool no_identity = false;
  // Given on the command line (a Modbus TCP server takes neither).
  CLI::Option* bauds_option = nullptr;
  CLI::Option* formats_option = nullptr;
};

std::string Millis(std::chrono::microseconds time) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(time.count()) / 1000.0);
  return text;
}

// RunScan builds a ScanPlan from the arguments and parses the lists. It opens the port on the
// first setting, runs the scan on the port's device with signals caught, then turns how the scan
// ended into an exit code.
int RunScan(const ScanArgs& args) {
  ScanPlan plan;
  plan.function = static_cast<uint8_t>(args.function);
  plan.address = static_cast<uint16_t>(args.address);
  plan.timeout = std::chrono::milliseconds(args.timeout_ms);
  plan.identify = !args.no_identity;
  plan.modbus_tcp = IsModbusTcpPortText(FromUtf8(args.port));
  // Only an explicitly given --bauds or --formats is refused. The defaults are still parsed below
  // for a TCP port.
  if (plan.modbus_tcp && (args.bauds_option->count() > 0 || args.formats_option->count() > 0)) {
    std::cerr << "qelmor-cli: --bauds and --formats set a serial line; a Modbus TCP server is "
                 "scanned by unit id alone (--ids)\n";
    return exit_code::kUsage;
  }
  // The lists are parsed in this order, and the first list that fails ends the run with a usage
  // error naming its option.
  for (const auto& [what, error] :
       {std::pair{"--ids", ParseIdList(args.ids, plan.ids)},
        std::pair{"--bauds", ParseBaudList(args.bauds, plan.bauds)},
        std::pair{"--formats", ParseFormatList(args.formats, plan.formats)}}) {
    if (!error.ok()) {
      std::cerr << "qelmor-cli: " << ScanListMessage(what, error) << "\n";
      return exit_code::kUsage;
    }
  }

  SerialPort port;
  LineOptions line;
  line.port = args.port;
  line.baud = plan.bauds.front();
  // Opened on the first setting; the scan sets each in turn.
  const std::string first = FormatName(plan.formats.front());
  // The format name's second character is the parity letter and its third is the stop-bit digit.
  // For example, "8E2" gives parity "E" and stop 2.
  line.parity = first.substr(1, 1);
  line.stop = first[2] - '0';
  if (!OpenPort(port, line)) return exit_code::kOpenFailed;

  // The flag is cleared before the handlers go in, so only a signal during this scan can stop it.
  interrupted = false;
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  // Called before any device line is written; a failed write to stdout is detected in the listener
  // through the stream's state.
  IgnoreBrokenPipe();
  SlaveScan scan(plan);
  bool output_closed = false;
  ScanListener listener;
  // Called as each device is found. Each line is flushed with std::endl. If stdout has failed, the
  // scan is cancelled and marked as closed output, so the ending reads as a normal end and not as
  // an interruption.
  listener.found = [&](const FoundDevice& device) {
    // A server has no line: its columns say so rather than shift.
    const std::string baud = plan.modbus_tcp ? "-" : std::to_string(device.baud);
    const std::string format = plan.modbus_tcp ? "-" : FormatName(device.format);
    std::cout << int{device.id} << "\t" << baud << "\t" << format << "\t"
              << Millis(device.reply_time) << "\t" << IdentityText(device) << std::endl;
    if (!std::cout) {
      output_closed = true;
      scan.Cancel();
    }
  };
  ScanResult result;
  // The scan stops when either a signal has arrived or the port's own stop check says so.
  port.RunOnDevice([&](SerialDevice& device, Clock& clock, const StopCheck& stop) {
    result = scan.Run(device, clock, listener, [&] { return interrupted || stop(); });
  });
  // Default handlers come back once the scan is over, so a later Ctrl-C ends the process as usual.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  port.Close();

  switch (result.end) {
    case ScanEnd::kFinished:
      break;
    case ScanEnd::kCancelled:
      // A cancel caused by closed output is not an interruption. It exits 0 if anything was found,
      // else kNothing, and prints no message since stderr may be read by the same closed pipeline.
      if (output_closed) return result.found > 0 ? exit_code::kOk : exit_code::kNothing;
      std::cerr << "qelmor-cli: scan cancelled after " << result.probes << " of "
                << ProbeCount(plan) << " probes, " << result.found << " found\n";
      return exit_code::kInterrupted;
    // A failed write and a lost device both report as the port gone, with how many probes went
    // out.
    case ScanEnd::kWriteFailed:
    case ScanEnd::kDeviceLost:
      std::cerr << "qelmor-cli: the port has gone after " << result.probes << " probes\n";
      return exit_code::kPortFailed;
  }
  // Only a scan that finished normally reaches this point; a finished scan with no answers exits
  // kNothing.
  if (result.found == 0) {
    std::cerr << "qelmor-cli: no device answered\n";
    return exit_code::kNothing;
  }
  return exit_code::kOk;
}

void AddScanCommand(CLI::App& app, std::vector<Command>& commands) {
  // Static so that the run closure sees what CLI11 parsed, and so that the stored option pointers
  // stay valid.
  static ScanArgs scan;
  CLI::App* command = app.add_subcommand(
      "scan",
      "Finds Modbus devices whose address or line settings are unknown: every slave id "
      "at every baud rate and frame is sent the probe, a read of one holding (--function 3) "
      "or input (4) register at --address. Any well-formed reply, an exception included, "
      "is a device (but for a gateway's exceptions 0A and 0B, which say there is none), "
      "which is then asked who it is (read device identification, else report "
      "server id). One line per device as it is found: id, baud, format, reply time, "
      "identity (vendor; product; version, or the server id's bytes), tab-separated. Each "
      "probe waits the request's time on the wire, --timeout and 3.5 characters. On a "
      "modbus-tcp:// server the unit ids alone are probed (baud and format print as -) and "
      "each probe waits --timeout at most. Exit 0 "
      "when a device was found, 1 when none, 5 the port gone, 6 port not opened, 130 "
      "interrupted (the devices found so far are printed).");
  command
      ->add_option("--port", scan.port,
                   "the port, as for the other subcommands (COM3, /dev/ttyUSB0, tcp://..., "
                   "rfc2217://..., modbus-tcp://...)")
      ->required()
      ->type_name("PORT");
  command->add_option("--ids", scan.ids, "slave ids and ranges, e.g. 1-10,20 (default 1-247)")
      ->type_name("LIST");
  scan.bauds_option =
      command->add_option("--bauds", scan.bauds, "baud rates of the baud list (default 9600)")
          ->type_name("LIST");
  scan.formats_option = command
                            ->add_option("--formats", scan.formats,
                                         "frames: 8N1, 8E1, 8O1, 8N2, 8E2, 8O2 (default 8N1)")
                            ->type_name("LIST");
  command
      ->add_option("--timeout", scan.timeout_ms,
                   "how long a device has to start answering, ms (default 100)")
      ->check(CLI::Range(kResponseTimeoutRange.min, kResponseTimeoutRange.max))
      ->type_name("MS");
  command->add_option("--address", scan.address, "the register probed (default 0)")
      ->check(CLI::Range(0, 65535))
      ->type_name("A");
  command->add_option("--function", scan.function, "3 holding or 4 input register (default 3)")
      ->check(CLI::IsMember({3, 4}))
      ->type_name("F");
  command->add_flag("--no-identity", scan.no_identity, "do not ask the devices found who they are");
  commands.push_back({command, [] { return RunScan(scan); }});
}

const Registration kRegistration(AddScanCommand);

}  // namespace
}  // namespace qelmor::cli
