// SPDX-License-Identifier: GPL-3.0-or-later
// qelmor-cli modbus: one Modbus RTU request built, sent, its reply checked
// and decoded, for scripts and production test lines.

#include <iostream>
#include <string>

#include "cli_text.h"
#include "codec/frame_text.h"
#include "codec/modbus_frame.h"
#include "codec/modbus_reply.h"
#include "codec/modbus_request_check.h"
#include "codec/register_format.h"
#include "codec/utf8.h"
#include "command_registry.h"
#include "consoles/exit_codes.h"
#include "consoles/line_result.h"
#include "consoles/modbus_console.h"
#include "exchange_options.h"
#include "line_options.h"
#include "log_options.h"
#include "serial/serial_port.h"

namespace qelmor::cli {
namespace {

struct ModbusArgs {
  LineOptions line;
  int slave = 1;
  int function = 3;
  int address = 0;
  int quantity = 1;
  std::string data;
  int format = 0;
  FastReadOptions fast;
  RepeatOptions repeat;
  LogOptions log;
};

// The request's bytes, or empty with the reason printed: nothing the protocol
// does not allow goes on the line.
std::vector<uint8_t> Request(const ModbusArgs& args) {
  const RequestProblem problem =
      CheckRequest(args.slave, args.function, args.address, args.quantity);
  if (problem != RequestProblem::kNone) {
    std::cerr << "qelmor-cli: " << ToUtf8(RequestProblemText(problem, args.function)) << "\n";
    return {};
  }
  if (args.function >= 1 && args.function <= 4) {
    return ReadRequestBytes(args.slave, args.function, args.address, args.quantity);
  }
  const WriteValue value = ParseWriteValue(args.function, args.quantity, FromUtf8(args.data));
  if (!value.ok()) {
    std::cerr << "qelmor-cli: --value \"" << args.data << "\": "
              << ToUtf8(WriteValueProblemText(value.problem, args.function, args.quantity))
              << "\n";
    return {};
  }
  return RequestBytes(args.slave, args.function, args.address, args.quantity, value.data,
                      u"16进制");
}

ExchangeReport ModbusExchange(SerialPort& port, const std::u16string& request, int format) {
  const LineResult line = SendHexOnLine(port, request);
  if (line.result != ExchangeResult::Written || line.device_gone) return PortFailedReport(line);
  ExchangeReport report;
  const std::u16string& reply = line.reply;
  const ModbusReplyView view = ModbusConsole::ViewReply(request, reply, format, line.cut_short);
  report.record = reply.empty() ? MakeNoReplyEntry(LocalNow(), request)
                                : MakeRecordEntry(LocalNow(), request, view.recorded, view.values);
  report.exit_code = ExitCodeOf(view.check.verdict);
  switch (view.check.verdict) {
    case ReplyVerdict::Good:
    case ReplyVerdict::NotJudged:
      report.line = ToUtf8(view.response);
      break;
    case ReplyVerdict::Broadcast:
      report.line = ToUtf8(ReplyCheckText(view.check));
      break;
    case ReplyVerdict::NoReply:
      report.problem = TextsOf(ExchangeResult::NothingReceived).problem;
      break;
    case ReplyVerdict::Exception:
      report.problem = ToUtf8(ReplyCheckText(view.check));
      break;
    case ReplyVerdict::Bad:
      report.problem = ToUtf8(ReplyCheckText(view.check)) + ": " + ToUtf8(reply);
      break;
  }
  return report;
}

int RunModbus(const ModbusArgs& args) {
  const std::vector<uint8_t> bytes = Request(args);
  if (bytes.empty()) return exit_code::kUsage;
  SerialPort port;
  ApplyFastRead(args.fast, port);
  if (!OpenPort(port, args.line)) return exit_code::kOpenFailed;
  const std::u16string request = FrameText(bytes.data(), bytes.size());
  ExchangeLog log;
  if (!log.Open(args.log)) return exit_code::kLogFailed;
  const int code = log.Result(RunRepeated(
      args.repeat, [&] { return ModbusExchange(port, request, args.format); }, log.Observer()));
  port.Close();
  return code;
}

void AddModbusCommand(CLI::App& app, std::vector<Command>& commands) {
  static ModbusArgs modbus;
  CLI::App* command = app.add_subcommand(
      "modbus",
      "One Modbus RTU exchange: builds the request (CRC included), sends it as the Modbus "
      "console does, checks the reply (slave and function echoed, length, byte count, CRC) and "
      "prints it decoded in --format (0: the reply as received; a write's acknowledgement always "
      "as received). A request outside the protocol's limits (reads of 1-2000 coils or 1-125 "
      "registers, writes of 1-1968 coils or 1-123 registers, within addresses 0-65535) or with "
      "a malformed --value is refused before anything is sent. Slave 0 is a broadcast: a write "
      "ends after the wait, as no device answers it; a read is refused. With --repeat, one line "
      "per exchange. Exit 0 good reply (or a broadcast write), 1 no reply, 7 exception (its "
      "name on stderr), 8 bad reply (what is wrong on stderr; also an acknowledgement that "
      "differs from the request), 5 write failed or the port gone (the connection to the port server lost), 6 port not opened, 2 usage or a refused "
      "request; with --repeat the code of the first exchange that was not good.");
  AddLineOptions(*command, modbus.line);
  command->add_option("--slave", modbus.slave, "slave address (default 1)")
      ->check(CLI::Range(0, 255))
      ->type_name("ID");
  command
      ->add_option("--function", modbus.function,
                   "function code: 1, 2, 3, 4 (reads), 5, 6, 15, 16 (writes); default 3")
      ->check(CLI::IsMember({1, 2, 3, 4, 5, 6, 15, 16}))
      ->type_name("CODE");
  command->add_option("--address", modbus.address, "start address (default 0)")
      ->check(CLI::Range(0, 65535))
      ->type_name("N");
  command
      ->add_option("--quantity", modbus.quantity,
                   "coils or registers (default 1; not used by 5 and 6): reads 1-2000 coils or "
                   "1-125 registers, writes 1-1968 coils or 1-123 registers")
      ->check(CLI::Range(0, 65535))
      ->type_name("N");
  command
      ->add_option("--value", modbus.data,
                   "data of a write, hex digits: 5 FF00, 0001 or on, 0000 or off; 6 the "
                   "register, 0-FFFF; 15 the coil bytes, two digits for every 8 coils; 16 one "
                   "value of 4, 8 or 16 digits, lowest word first, repeated over the quantity")
      ->type_name("HEX");
  command->add_option("--format", modbus.format, "decode the reply in this format:" + FormatList())
      ->check(CLI::Range(0, kRegisterFormatCount - 1))
      ->type_name("N");
  AddFastReadOptions(*command, modbus.fast);
  AddRepeatOptions(*command, modbus.repeat);
  AddLogOptions(*command, modbus.log);
  commands.push_back({command, [] { return RunModbus(modbus); }});
}

const Registration kRegistration(AddModbusCommand);

}  // namespace
}  // namespace qelmor::cli
