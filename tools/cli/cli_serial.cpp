// qelmor-cli text / hex / ports: one exchange of either console, and the port
// lists, for scripts and production test lines.

#include <iostream>
#include <string>

#include "cli_text.h"
#include "codec/register_format.h"
#include "codec/utf8.h"
#include "command_registry.h"
#include "line_options.h"
#include "serial/port_enumerator.h"
#include "serial/serial_port.h"

namespace qelmor::cli {
namespace {

struct TextArgs {
  LineOptions line;
  int first_wait_ms = 200;
  int poll_interval_ms = 18;
  int max_polls = 250;
  bool show_polls = false;
  std::string command;
};

struct HexArgs {
  LineOptions line;
  int format = -1;  // none: the reply text as received
  std::string frame;
};

struct PortsArgs {
  bool scan = false;
};

int RunText(const TextArgs& args) {
  SerialPort port;
  port.first_wait_ms = args.first_wait_ms;
  port.poll_interval_ms = args.poll_interval_ms;
  port.max_polls = args.max_polls;
  port.show_poll_count = args.show_polls ? 1 : 0;
  port.set_poll_notifier([](int polls) { std::cerr << "polls: " << polls << "\n"; });
  if (!OpenPort(port, args.line)) return kExitOpenFailed;

  std::u16string reply;
  const int result = port.SendText(FromUtf8(args.command), reply);
  port.Close();
  switch (result) {
    case 1:
      std::cout << PrintableReply(reply) << "\n";
      return 0;
    case 2:
      std::cerr << "qelmor-cli: nothing received\n";
      return 1;
    case -1:
      std::cerr << "qelmor-cli: illegal character in the command (allowed: printable ASCII "
                   "except & ' ( ) * = @ \\ ^ _ ` ~)\n";
      return 4;
    default:
      std::cerr << "qelmor-cli: writing to the port failed\n";
      return 5;
  }
}

int RunHex(const HexArgs& args) {
  SerialPort port;
  if (!OpenPort(port, args.line)) return kExitOpenFailed;

  std::u16string reply;
  const int result = port.SendHex(FromUtf8(args.frame), reply);
  port.Close();
  switch (result) {
    case 1:
      if (args.format >= 0) reply = DecodeReply(static_cast<RegisterFormat>(args.format), reply);
      std::cout << ToUtf8(reply) << "\n";
      return 0;
    case -1:
      std::cerr << "qelmor-cli: malformed frame length (groups of two hex digits and a "
                   "separator, e.g. \"01 03 00 00 00 01 84 0a\")\n";
      return 3;
    case -2:
      std::cerr << "qelmor-cli: a group of the main window is not a hex number\n";
      return 4;
    default:
      std::cerr << "qelmor-cli: writing to the port failed\n";
      return 5;
  }
}

int RunPorts(const PortsArgs& args) {
  PortList ports;
  ports.ListStandardPorts();
  if (args.scan) {
    auto enumerator = MakeSystemPortEnumerator();
    if (ports.ScanPorts(*enumerator) != 0) {
      std::cerr << "qelmor-cli: the system's port list is not available\n";
      return 1;
    }
  }
  for (const PortList::tag& entry : ports.entries()) {
    std::cout << ToUtf8(entry.name) << "\t" << ToUtf8(entry.path) << "\n";
  }
  return 0;
}

void AddSerialCommands(CLI::App& app, std::vector<Command>& commands) {
  static TextArgs text;
  CLI::App* text_command = app.add_subcommand(
      "text",
      "One character-protocol exchange, as the character console sends: COMMAND and a CR, "
      "a wait of TIME1 ms, then the input polled every TIME2 ms until it stops growing (at "
      "most MAX_NUM polls), and the reply printed. Printable ASCII prints as it is, a "
      "backslash as \\\\, other bytes (the closing CR, bytes 0x80-0xFF) as \\xNN. Exit 0 "
      "reply, 1 nothing received, 4 illegal character, 5 write failed, 6 port not opened.");
  AddLineOptions(*text_command, text.line);
  text_command->add_option("--time1", text.first_wait_ms, "wait after the write, ms (default 200)")
      ->check(CLI::Range(0, 60000))
      ->type_name("MS");
  text_command
      ->add_option("--time2", text.poll_interval_ms, "wait after each poll, ms (default 18)")
      ->check(CLI::Range(0, 60000))
      ->type_name("MS");
  text_command->add_option("--max-num", text.max_polls, "most polls (default 250)")
      ->check(CLI::Range(0, kMaxPollsRange.max))
      ->type_name("N");
  text_command->add_flag("--show-polls", text.show_polls,
                         "print the poll count of a reply on stderr (\"polls: N\")");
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
      "(empty when nothing came) or decoded with --format. Exit 0 written, 3 malformed "
      "length, 4 illegal group, 5 write failed, 6 port not opened.");
  AddLineOptions(*hex_command, hex.line);
  hex_command->add_option("--format", hex.format, "decode the reply in this format:" + FormatList())
      ->check(CLI::Range(0, kRegisterFormatCount - 1))
      ->type_name("N");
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
  ports_command->add_flag("--scan", ports.scan, "list the ports present on this machine");
  commands.push_back({ports_command, [] { return RunPorts(ports); }});
}

const Registration kRegistration(AddSerialCommands);

}  // namespace
}  // namespace qelmor::cli
