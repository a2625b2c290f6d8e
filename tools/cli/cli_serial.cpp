// SPDX-License-Identifier: GPL-3.0-or-later
// qelmor-cli text / hex / ports: one exchange of either console, and the port
// lists, for scripts and production test lines.

#include <algorithm>
#include <iostream>
#include <string>

#include "cli_text.h"
#include "codec/frame_text.h"
#include "codec/mbap.h"
#include "codec/register_format.h"
#include "codec/utf8.h"
#include "command_registry.h"
#include "consoles/console_messages.h"
#include "record/exchange_record.h"
#include "consoles/exit_codes.h"
#include "consoles/line_result.h"
#include "consoles/modbus_console.h"
#include "exchange_options.h"
#include "line_options.h"
#include "log_options.h"
#include "serial/network_port.h"
#include "serial/port_enumerator.h"
#include "serial/serial_port.h"

namespace qelmor::cli {
namespace {

// The read timing defaults to the shared timing. The command is taken as UTF-8 and becomes UTF-16
// before it is sent.
struct TextArgs {
  LineOptions line;
  int first_wait_ms = kDefaultReadTiming.first_wait_ms;
  int poll_interval_ms = kDefaultReadTiming.poll_interval_ms;
  int max_polls = kDefaultReadTiming.max_polls;
  bool show_polls = false;
  FastReadOptions fast;
  RepeatOptions repeat;
  LogOptions log;
  std::string command;
};

// A format of -1 means none. In the plain output, only a positive format decodes the reply;
// otherwise the reply's frame text prints as received.
struct HexArgs {
  LineOptions line;
  int format = -1;  // none: the reply text as received
  FastReadOptions fast;
  RepeatOptions repeat;
  LogOptions log;
  std::string frame;
};

// When scan is false, only the standard port names are listed.
struct PortsArgs {
  bool scan = false;
};

// The record line of the console, without its CR LF; the reply part of a
// character exchange as `text` prints a reply.
std::string RecordLine(const std::u16string& command, const std::u16string& reply) {
  std::u16string line = FormatRecordLine(LocalNow(), command, reply);
  line.resize(line.size() - 2);
  return ToUtf8(line);
}

// Sends the command once and turns the line result into a report. A lost device and an exchange
// that never went on the line end the run with no record. A reply gets its printable text and a
// record entry; anything else gets a no-reply record.
ExchangeReport TextExchange(SerialPort& port, const std::u16string& command, bool record_lines) {
  const LineResult line = SendTextOnLine(port, command);
  if (line.device_gone) return PortFailedReport(line);
  // A count below zero means there is none to show, so nothing is printed.
  if (line.polls >= 0) std::cerr << "polls: " << line.polls << "\n";
  ExchangeReport report = ReportOf(line.result);
  if (report.ends_run) return report;
  if (line.result == ExchangeResult::kReply) {
    report.line = PrintableReply(line.reply);
    report.record = MakeRecordEntry(LocalNow(), command, line.reply, ValueKind::kSignedNumbers);
  } else {
    report.record = MakeNoReplyEntry(LocalNow(), command);
  }
  // In record mode the record prefix, built with an empty reply, goes in front of the printable
  // reply, so the reply text still follows the console's way of printing.
  if (record_lines) report.line = RecordLine(command, u"") + report.line;
  return report;
}

// RunText sets the fixed timings before ApplyFastRead. It refuses a Modbus TCP port before opening
// anything, and it opens the log only after the port has opened.
int RunText(const TextArgs& args) {
  SerialPort port;
  port.first_wait_ms = args.first_wait_ms;
  port.poll_interval_ms = args.poll_interval_ms;
  port.max_polls = args.max_polls;
  port.show_poll_count = args.show_polls;
  ApplyFastRead(args.fast, port);
  if (RefusedForCharacters(args.line)) return exit_code::kUsage;
  if (!OpenPort(port, args.line)) return exit_code::kOpenFailed;

  ExchangeLog log;
  if (!log.Open(args.log)) return exit_code::kLogFailed;
  const std::u16string command = FromUtf8(args.command);
  // Repeated exchanges each report through the log's observer; the code the repetitions return
  // goes through log.Result.
  const int code = log.Result(RunRepeated(
      args.repeat, [&] { return TextExchange(port, command, args.repeat.given()); },
      log.Observer()));
  port.Close();
  return code;
}

// Sends the frame once and builds a view of the reply, plain or MBAP. The record comes from that
// view. The printed line is either the record line or the reply, decoded when a format is chosen.
ExchangeReport HexExchange(SerialPort& port, const std::u16string& frame, int format,
                           bool record_lines) {
  const LineResult result = SendHexOnLine(port, frame);
  if (result.device_gone) return PortFailedReport(result);
  ExchangeReport report = ReportOf(result.result);
  if (report.ends_run) return report;
  std::u16string reply = result.reply;
  // On a Modbus TCP server the frame as sent has its MBAP header.
  const bool mbap = !result.sent.empty();
  const std::u16string& sent = mbap ? result.sent : frame;
  const ModbusReplyView view = mbap ? ModbusConsole::ViewMbapReply(sent, reply, format)
                                    : ModbusConsole::ViewReply(frame, reply, format);
  // An empty reply is recorded as no reply; otherwise the view's recorded text and values are
  // stored.
  report.record = reply.empty() ? MakeNoReplyEntry(LocalNow(), sent)
                                : MakeRecordEntry(LocalNow(), sent, view.recorded, view.values);
  if (record_lines) {
    // As the Modbus console records it: decoded, or with a mark when faulty.
    const std::u16string_view line = report.record->line;
    // The record line minus its closing CR LF.
    report.line = ToUtf8(line.substr(0, line.size() - 2));
  } else {
    if (format > 0) {
      // The values start after the MBAP header as after an RTU frame's start.
      if (mbap) reply.erase(0, std::min(reply.size(), 3 * kMbapPrefix));
      reply = DecodeReply(static_cast<RegisterFormat>(format), reply);
    }
    report.line = ToUtf8(reply);
  }
  return report;
}

int RunHex(const HexArgs& args) {
  SerialPort port;
  ApplyFastRead(args.fast, port);
  const std::u16string frame = FromUtf8(args.frame);
  if (IsModbusTcpPortText(FromUtf8(args.line.port)) &&
      CarriesRtuCrc(ParseFrameText(frame).bytes)) {
    const ExchangeReport refused = ReportOf(ExchangeResult::kRtuCrcOnModbusTcp);
    std::cerr << "qelmor-cli: " << refused.problem << "\n";
    return refused.exit_code;
  }
  if (!OpenPort(port, args.line)) return exit_code::kOpenFailed;

  ExchangeLog log;
  if (!log.Open(args.log)) return exit_code::kLogFailed;
  const int code = log.Result(RunRepeated(
      args.repeat, [&] { return HexExchange(port, frame, args.format, args.repeat.given()); },
      log.Observer()));
  port.Close();
  return code;
}

// The standard names are always listed. With --scan, the system's ports are scanned into the same
// list, and if that scan fails nothing is printed and the exit is kNothing.
int RunPorts(const PortsArgs& args) {
  PortList ports;
  ports.ListStandardPorts();
  if (args.scan) {
    auto enumerator = MakeSystemPortEnumerator();
    if (!ports.ScanPorts(*enumerator)) {
      std::cerr << "qelmor-cli: the system's port list is not available\n";
      return exit_code::kNothing;
    }
  }
  for (const PortList::Entry& entry : ports.entries()) {
    std::cout << ToUtf8(entry.name) << "\t" << ToUtf8(entry.path) << "\n";
  }
  return exit_code::kOk;
}

void AddSerialCommands(CLI::App& app, std::vector<Command>& commands) {
  // Each of the three argument structs is static, so its run closure reads what CLI11 parsed into
  // it.
  static TextArgs text;
  CLI::App* text_command = app.add_subcommand(
      "text",
      "One character-protocol exchange, as the character console sends: COMMAND and a CR, "
      "a wait of TIME1 ms, then the input polled every TIME2 ms until it stops growing (at "
      "most MAX_NUM polls), and the reply printed. Printable ASCII prints as it is, a "
      "backslash as \\\\, other bytes (the closing CR, bytes 0x80-0xFF) as \\xNN. With "
      "--repeat each exchange prints the console's record line instead. Exit 0 reply, 1 "
      "nothing received, 4 illegal character, 5 write failed or the port gone (the "
      "connection to the port server lost), 6 port not opened, 2 a modbus-tcp:// port (it "
      "takes Modbus requests only); with --repeat the code of the first exchange that was "
      "not 0.");
  AddLineOptions(*text_command, text.line);
  text_command
      ->add_option("--time1", text.first_wait_ms,
                   WithDefault("wait after the write, ms", kDefaultReadTiming.first_wait_ms))
      ->check(CLI::Range(0, 60000))
      ->type_name("MS");
  text_command
      ->add_option("--time2", text.poll_interval_ms,
                   WithDefault("wait after each poll, ms", kDefaultReadTiming.poll_interval_ms))
      ->check(CLI::Range(0, 60000))
      ->type_name("MS");
  text_command
      ->add_option("--max-num", text.max_polls,
                   WithDefault("most polls", kDefaultReadTiming.max_polls))
      ->check(CLI::Range(0, kMaxPollsRange.max))
      ->type_name("N");
  text_command->add_flag("--show-polls", text.show_polls,
                         "print the poll count of a reply on stderr (\"polls: N\"; with --fast "
                         "the number of waits that brought input)");
  AddFastReadOptions(*text_command, text.fast);
  AddRepeatOptions(*text_command, text.repeat);
  AddLogOptions(*text_command, text.log);
  text_command
      ->add_option("COMMAND", text.command,
                   "the command, e.g. '$01M' (printable ASCII except & ' ( ) * = @ \\ ^ _ ` ~; "
                   "an empty text sends the CR alone)")
      ->required();
  commands.push_back({text_command, [] { return RunText(text); }});

  static HexArgs hex;
  CLI::App* hex_command = app.add_subcommand(
      "hex",
      "One hex-frame exchange, as the Modbus console sends: FRAME's bytes as typed (the CRC "
      "must be in it, see `request`), a wait of 300 ms, and the reply printed as frame text "
      "(empty when nothing came) or decoded with --format. With --repeat each exchange prints "
      "the Modbus console's record line instead (a faulty reply to a request marked, not "
      "decoded). On a modbus-tcp:// port FRAME is the unit id and PDU without a CRC: it goes "
      "under an MBAP header, the reply (printed with its header) is the frame of the same "
      "transaction, and the exchange ends with it. Exit 0 written, 3 malformed length (or a "
      "CRC sent to a Modbus TCP server), 4 illegal group, 5 write failed or the port gone "
      "(the connection to the port server lost), 6 port not opened.");
  AddLineOptions(*hex_command, hex.line);
  // The default of -1 lies outside this range; the check applies only when --format is given.
  hex_command->add_option("--format", hex.format, "decode the reply in this format:" + FormatList())
      ->check(CLI::Range(0, kRegisterFormatCount - 1))
      ->type_name("N");
  AddFastReadOptions(*hex_command, hex.fast);
  AddRepeatOptions(*hex_command, hex.repeat);
  AddLogOptions(*hex_command, hex.log);
  hex_command
      ->add_option("FRAME", hex.frame,
                   "two hex digits and one separator per byte, e.g. \"01 03 00 00 00 01 84 0a\"")
      ->required();
  commands.push_back({hex_command, [] { return RunHex(hex); }});

  static PortsArgs ports;
  CLI::App* ports_command = app.add_subcommand(
      "ports",
      "The port list, one `name<TAB>path` a line: the standard COM1..COM99, or with --scan "
      "the ports present by friendly name. Exit 1 when the system's list is not available.");
  // Without the flag, only the standard port list is printed.
  ports_command->add_flag("--scan", ports.scan, "list the ports present on this machine");
  commands.push_back({ports_command, [] { return RunPorts(ports); }});
}

const Registration kRegistration(AddSerialCommands);

}  // namespace
}  // namespace qelmor::cli
