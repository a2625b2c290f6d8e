// SPDX-License-Identifier: GPL-3.0-or-later
// qelmor-cli modbus: one Modbus RTU request built, sent, its reply checked
// and decoded, for scripts and production test lines.

#include <iostream>
#include <optional>
#include <string>

#include "cli_text.h"
#include "codec/frame_text.h"
#include "codec/mbap.h"
#include "codec/modbus_frame.h"
#include "codec/modbus_reply.h"
#include "codec/modbus_request_check.h"
#include "codec/register_format.h"
#include "codec/register_value.h"
#include "codec/reply_values.h"
#include "codec/utf8.h"
#include "command_registry.h"
#include "consoles/exit_codes.h"
#include "consoles/line_result.h"
#include "consoles/modbus_console.h"
#include "exchange_options.h"
#include "line_options.h"
#include "log_options.h"
#include "serial/network_port.h"
#include "serial/serial_port.h"

namespace qelmor::cli {
namespace {

// With no options the request reads quantity 1 with function 3 from slave 1 at address 0, decoded
// in format 0.
struct ModbusArgs {
  LineOptions line;
  int slave = 1;
  int function = 3;
  int address = 0;
  int quantity = 1;
  std::string data;
  int format = 0;
  // --type: the registers read as typed values in --order instead of --format.
  std::string type;
  std::string order = "ABCD";
  FastReadOptions fast;
  RepeatOptions repeat;
  LogOptions log;
};

// The type a read's registers are shown in, when --type is given; false with
// the reason printed when the request cannot be read so.
bool TypedFormat(const ModbusArgs& args, std::optional<ValueFormat>& format) {
  // Without --type, format stays empty and the reply is decoded in --format.
  if (args.type.empty()) return true;
  if (args.function != 3 && args.function != 4) {
    std::cerr << "qelmor-cli: --type needs a register read (--function 3 or 4)\n";
    return false;
  }
  ValueFormat typed;
  // The dereferences rely on the IsMember checks on --type and --order, which let through only
  // names from their lists.
  typed.type = *ValueTypeOfName(args.type);
  typed.order = *ByteOrderOfName(args.order);
  // Text takes the whole read; the others one value after another.
  if (typed.type == ValueType::kAscii) typed.registers = args.quantity;
  // With a width of 2, quantity 5 leaves 1 and is refused, while quantity 4 gives two values.
  const int width = RegisterWidth(typed);
  if (args.quantity % width != 0) {
    std::cerr << "qelmor-cli: --quantity " << args.quantity << " is not a whole number of "
              << args.type << " values (" << width << " registers each)\n";
    return false;
  }
  format = typed;
  return true;
}

// The request's bytes, or empty with the reason printed: nothing the protocol
// does not allow goes on the line.
// For a Modbus TCP server (`unit_pdu`) the unit id and PDU, without the CRC.
std::vector<uint8_t> Request(const ModbusArgs& args, bool unit_pdu) {
  // A Modbus TCP server is checked with CheckUnitRequest, which the help says lets unit 0 be read;
  // an RTU line uses CheckRequest.
  const RequestProblem problem =
      unit_pdu ? CheckUnitRequest(args.slave, args.function, args.address, args.quantity)
               : CheckRequest(args.slave, args.function, args.address, args.quantity);
  if (problem != RequestProblem::kNone) {
    std::cerr << "qelmor-cli: " << ToUtf8(RequestProblemText(problem, args.function)) << "\n";
    return {};
  }
  // Reads take no data, and their frame comes straight from the address and quantity.
  if (args.function >= 1 && args.function <= 4) {
    const std::vector<uint8_t> rtu =
        ReadRequestBytes(args.slave, args.function, args.address, args.quantity);
    return unit_pdu ? WithoutCrc(rtu) : rtu;
  }
  // Writes parse --value against the function and quantity; the bytes it gives are passed with the
  // hex radix string, as --value is hex digits.
  const WriteValue value = ParseWriteValue(args.function, args.quantity, FromUtf8(args.data));
  if (!value.ok()) {
    std::cerr << "qelmor-cli: --value \"" << args.data << "\": "
              << ToUtf8(WriteValueProblemText(value.problem, args.function, args.quantity))
              << "\n";
    return {};
  }
  const std::vector<uint8_t> rtu =
      RequestBytes(args.slave, args.function, args.address, args.quantity, value.data, u"16进制");
  return unit_pdu ? WithoutCrc(rtu) : rtu;
}

// A reply as the RTU reader takes it: a Modbus TCP reply's unit id and PDU
// after its MBAP header, with a CRC added.
std::vector<uint8_t> ReplyRtuBytes(const std::u16string& reply, bool mbap) {
  // A reply no longer than the MBAP prefix, or any RTU reply, is returned as parsed; otherwise the
  // prefix is cut and a CRC added so the RTU register reader can take it.
  std::vector<uint8_t> bytes = ParseFrameText(reply).bytes;
  if (!mbap || bytes.size() < kMbapPrefix) return bytes;
  return WithCrc(std::span<const uint8_t>(bytes).subspan(kMbapPrefix));
}

ExchangeReport ModbusExchange(SerialPort& port, const std::u16string& request, int format,
                              const std::optional<ValueFormat>& typed) {
  // A failed write or a lost device ends the exchange with the port's own report, before any reply
  // is judged.
  const LineResult line = SendHexOnLine(port, request);
  if (line.result != ExchangeResult::kWritten || line.device_gone) return PortFailedReport(line);
  ExchangeReport report;
  const std::u16string& reply = line.reply;
  // On a Modbus TCP server the request as sent has its MBAP header.
  const bool mbap = !line.sent.empty();
  const std::u16string& sent = mbap ? line.sent : request;
  const ModbusReplyView view = mbap ? ModbusConsole::ViewMbapReply(sent, reply, format)
                                    : ModbusConsole::ViewReply(request, reply, format, line.cut_short);
  // An empty reply is logged as no reply; otherwise the decoded values go into the record with the
  // bytes.
  report.record = reply.empty() ? MakeNoReplyEntry(LocalNow(), sent)
                                : MakeRecordEntry(LocalNow(), sent, view.recorded, view.values);
  // The exit code follows the verdict alone; the switch below only chooses the text.
  report.exit_code = ExitCodeOf(view.check.verdict);
  switch (view.check.verdict) {
    case ReplyVerdict::kGood:
      // Typed values are taken from the reply's registers, not from view.response, so --order
      // applies to them.
      report.line = typed ? ToUtf8(TypedValuesText(ReplyRegisters(ReplyRtuBytes(reply, mbap)), *typed))
                          : ToUtf8(view.response);
      break;
    case ReplyVerdict::kNotJudged:
      report.line = ToUtf8(view.response);
      break;
    // A broadcast has no answer to show, so the check's text is printed as the result line.
    case ReplyVerdict::kBroadcast:
      report.line = ToUtf8(ReplyCheckText(view.check));
      break;
    case ReplyVerdict::kNoReply:
      report.problem = TextsOf(ExchangeResult::kNothingReceived).problem;
      break;
    case ReplyVerdict::kException:
      report.problem = ToUtf8(ReplyCheckText(view.check));
      break;
    // A bad reply's reason is followed by the raw reply, so the log shows what came back.
    case ReplyVerdict::kBad:
      report.problem = ToUtf8(ReplyCheckText(view.check)) + ": " + ToUtf8(reply);
      break;
  }
  return report;
}

int RunModbus(const ModbusArgs& args) {
  std::optional<ValueFormat> typed;
  if (!TypedFormat(args, typed)) return exit_code::kUsage;
  // The port text decides TCP framing, and the request is built before the port is opened, so a
  // refused request never opens the line.
  const std::vector<uint8_t> bytes = Request(args, IsModbusTcpPortText(FromUtf8(args.line.port)));
  if (bytes.empty()) return exit_code::kUsage;
  SerialPort port;
  // Fast-read settings go on the port before it is opened.
  ApplyFastRead(args.fast, port);
  if (!OpenPort(port, args.line)) return exit_code::kOpenFailed;
  const std::u16string request = FrameText(bytes.data(), bytes.size());
  ExchangeLog log;
  if (!log.Open(args.log)) return exit_code::kLogFailed;
  // RunRepeated calls the exchange per --repeat and passes each report to the log's observer;
  // log.Result turns the run into the exit code.
  const int code = log.Result(RunRepeated(
      args.repeat, [&] { return ModbusExchange(port, request, args.format, typed); }, log.Observer()));
  port.Close();
  return code;
}

void AddModbusCommand(CLI::App& app, std::vector<Command>& commands) {
  // Static, as the options bind to its fields and the lambda reads them after parsing.
  static ModbusArgs modbus;
  CLI::App* command = app.add_subcommand(
      "modbus",
      "One Modbus exchange: builds the request (CRC included; on a modbus-tcp:// port the "
      "unit id and PDU under an MBAP header, the reply taken by its transaction id, and unit 0 "
      "may be read), sends it as the Modbus console does, checks the reply (slave and function "
      "echoed, length, byte count, CRC) and "
      "prints it decoded in --format (0: the reply as received; a write's acknowledgement always "
      "as received), or a register read as typed values with --type and --order. A request outside the protocol's limits (reads of 1-2000 coils or 1-125 "
      "registers, writes of 1-1968 coils or 1-123 registers, within addresses 0-65535) or with "
      "a malformed --value is refused before anything is sent. Slave 0 is a broadcast: a write "
      "ends after the wait, as no device answers it; a read is refused. With --repeat, one line "
      "per exchange. Exit 0 good reply (or a broadcast write), 1 no reply, 7 exception (its "
      "name on stderr), 8 bad reply (what is wrong on stderr; also an acknowledgement that "
      "differs from the request), 5 write failed or the port gone (the connection to the port server lost), 6 port not opened, 2 usage or a refused "
      "request; with --repeat the code of the first exchange that was not good.");
  AddLineOptions(*command, modbus.line);
  // 0 is accepted here as a broadcast; Request refuses a broadcast read.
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
  // Only the 16-bit span is checked here; the per-function limits are left to Request.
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
  // Kept so --type can exclude it: typed values replace the --format decoding.
  CLI::Option* format =
      command->add_option("--format", modbus.format, "decode the reply in this format:" + FormatList())
          ->check(CLI::Range(0, kRegisterFormatCount - 1))
          ->type_name("N");
  // Kept so --order can require it, as a byte order means nothing without a type.
  CLI::Option* type =
      command
          ->add_option("--type", modbus.type,
                       "show a register read (3, 4) as typed values, one space between: int16, "
                       "uint16, int32, uint32, int64, uint64, float32, float64 (NaN shown as "
                       "NaN), hex, bin (1 register each), or ascii (the whole read as one text); "
                       "the quantity must be a whole number of values")
          ->check(CLI::IsMember({"int16", "uint16", "int32", "uint32", "int64", "uint64",
                                 "float32", "float64", "hex", "bin", "ascii"}))
          ->excludes(format)
          ->type_name("TYPE");
  command
      ->add_option("--order", modbus.order,
                   "byte order of a --type value: ABCD (default, high word first), CDAB (low "
                   "word first, as the consoles), BADC, DCBA (bytes of each register swapped)")
      ->check(CLI::IsMember({"ABCD", "CDAB", "BADC", "DCBA"}, CLI::ignore_case))
      ->needs(type)
      ->type_name("ORDER");
  AddFastReadOptions(*command, modbus.fast);
  AddRepeatOptions(*command, modbus.repeat);
  AddLogOptions(*command, modbus.log);
  commands.push_back({command, [] { return RunModbus(modbus); }});
}

const Registration kRegistration(AddModbusCommand);

}  // namespace
}  // namespace qelmor::cli
