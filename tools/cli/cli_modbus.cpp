// SPDX-License-Identifier: GPL-3.0-or-later
// qelmor-cli modbus: one Modbus RTU request built, sent, its reply checked
// and decoded, for scripts and production test lines.

#include <iostream>
#include <string>

#include "cli_text.h"
#include "codec/frame_text.h"
#include "codec/modbus_frame.h"
#include "codec/modbus_reply.h"
#include "codec/register_format.h"
#include "codec/utf8.h"
#include "command_registry.h"
#include "consoles/modbus_console.h"
#include "exchange_options.h"
#include "line_options.h"
#include "log_options.h"
#include "serial/serial_port.h"

namespace qelmor::cli {
namespace {

constexpr int kExitException = 7;
constexpr int kExitBadReply = 8;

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

std::vector<uint8_t> Request(const ModbusArgs& args) {
  if (args.function >= 1 && args.function <= 4) {
    return ReadRequestBytes(args.slave, args.function, args.address, args.quantity);
  }
  return RequestBytes(args.slave, args.function, args.address, args.quantity, FromUtf8(args.data),
                      u"16进制");
}

ExchangeReport ModbusExchange(SerialPort& port, const std::u16string& request, int format) {
  ExchangeReport report;
  std::u16string reply;
  if (port.SendHex(request, reply) != 1) {
    report.exit_code = 5;
    report.ends_run = true;
    report.problem = "writing to the port failed";
    return report;
  }
  const ModbusReplyView view = ModbusConsole::ViewReply(request, reply, format);
  report.record = reply.empty() ? MakeNoReplyEntry(LocalNow(), request)
                                : MakeRecordEntry(LocalNow(), request, view.recorded, view.values);
  switch (view.check.verdict) {
    case ReplyVerdict::Good:
    case ReplyVerdict::NotJudged:
      report.line = ToUtf8(view.response);
      break;
    case ReplyVerdict::NoReply:
      report.exit_code = 1;
      report.problem = "nothing received";
      break;
    case ReplyVerdict::Exception:
      report.exit_code = kExitException;
      report.problem = ToUtf8(ReplyCheckText(view.check));
      break;
    case ReplyVerdict::Bad:
      report.exit_code = kExitBadReply;
      report.problem = ToUtf8(ReplyCheckText(view.check)) + ": " + ToUtf8(reply);
      break;
  }
  return report;
}

int RunModbus(const ModbusArgs& args) {
  const std::vector<uint8_t> bytes = Request(args);
  if (bytes.empty()) {
    std::cerr << "qelmor-cli: function " << args.function << " with quantity " << args.quantity
              << " cannot be framed\n";
    return 2;
  }
  SerialPort port;
  ApplyFastRead(args.fast, port);
  if (!OpenPort(port, args.line)) return kExitOpenFailed;
  const std::u16string request = FrameText(bytes.data(), bytes.size());
  ExchangeLog log;
  if (!log.Open(args.log)) return kExitLogFailed;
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
      "prints it decoded in --format (0: the reply as received). With --repeat, one line per "
      "exchange. Exit 0 good reply, 1 no reply, 7 exception (its name on stderr), 8 bad reply "
      "(what is wrong on stderr), 5 write failed, 6 port not opened, 2 usage; with --repeat the "
      "code of the first exchange that was not good.");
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
                   "coils or registers (default 1; not used by 5 and 6)")
      ->check(CLI::Range(0, 65535))
      ->type_name("N");
  command
      ->add_option("--value", modbus.data,
                   "data of a write, hex digits as the library holds them: 5 \"0001\" on, else "
                   "off; 6 the register; 15 coil bytes; 16 one value of 4, 8 or 16 digits, "
                   "lowest word first, repeated over the quantity")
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
