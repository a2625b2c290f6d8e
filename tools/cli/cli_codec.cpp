// SPDX-License-Identifier: GPL-3.0-or-later
// qelmor-cli request / decode: the Modbus request builder and the reply
// decoder of the Modbus console, for scripts.

#include <iostream>
#include <string>

#include "cli_text.h"
#include "codec/frame_text.h"
#include "codec/modbus_frame.h"
#include "codec/modbus_request_check.h"
#include "codec/register_format.h"
#include "codec/typed_number.h"
#include "codec/typed_number_refusal.h"
#include "codec/utf8.h"
#include "consoles/exit_codes.h"
#include "command_registry.h"

namespace qelmor::cli {
namespace {

struct RequestArgs {
  int slave = 0;
  int function = 0;
  int address = 0;
  int quantity = 0;
  std::string data;
  std::string radix = "16进制";
};

struct DecodeArgs {
  int format = 0;
  std::string reply;
};

// Why the frame would not be what was asked (a limit of the protocol, or a
// value that does not fit its field and would be cut); empty when it is.
std::u16string RequestRefusal(const RequestArgs& args) {
  // The protocol limits are checked first, so a bad quantity or address is reported before DATA is
  // parsed, and the function code chooses the wording of the reason.
  const RequestProblem problem =
      CheckRequest(args.slave, args.function, args.address, args.quantity);
  if (problem != RequestProblem::kNone) return RequestProblemText(problem, args.function);
  const std::u16string data = FromUtf8(args.data);
  // Only function 6 reads DATA as one number in RADIX, 0 to 0xFFFF; a hex range is shown with 4
  // digits, a decimal one with none fixed.
  if (args.function == 6) {
    const int radix = RadixOf(FromUtf8(args.radix));
    const TypedNumber value = ParseTypedNumber(data, radix, 0, 0xFFFF);
    if (!value.ok()) {
      return u"DATA: " + TypedNumberRefusal(value.problem, RangeText(0, 0xFFFF, radix, radix == 16 ? 4 : 0));
    }
  }
  // Functions 15 and 16 parse DATA against QUANTITY, as the help text of DATA describes: coil
  // bytes for 15, a repeated register value for 16.
  if (args.function == 15 || args.function == 16) {
    const WriteValue value = ParseWriteValue(args.function, args.quantity, data);
    if (!value.ok()) {
      return u"DATA: " + WriteValueProblemText(value.problem, args.function, args.quantity);
    }
  }
  return {};
}

int RunRequest(const RequestArgs& args) {
  // FUNCTION has no CLI check, so an unsupported code is caught here and exits kNothing before any
  // frame is built.
  if (!IsBuiltFunction(args.function)) {
    std::cerr << "unsupported function code " << args.function << "\n";
    return exit_code::kNothing;
  }
  // The frame is built before the refusal check, so a quantity that gives no frame exits kNothing
  // even when RequestRefusal would also refuse it.
  const auto frame = RequestBytes(args.slave, args.function, args.address, args.quantity,
                                  FromUtf8(args.data), FromUtf8(args.radix));
  if (frame.empty()) {
    std::cerr << "quantity " << args.quantity << " gives no frame for function code "
              << args.function << "\n";
    return exit_code::kNothing;
  }
  // A refusal exits kUsage and prints nothing on stdout, so no cut-down frame ever reaches a
  // script.
  if (const std::u16string problem = RequestRefusal(args); !problem.empty()) {
    std::cerr << "qelmor-cli: " << ToUtf8(problem) << "\n";
    return exit_code::kUsage;
  }
  std::cout << ToUtf8(FrameText(frame.data(), frame.size())) << "\n";
  return exit_code::kOk;
}

int RunDecode(const DecodeArgs& args) {
  // The cast stays within RegisterFormat because FORMAT is limited to 0..kRegisterFormatCount-1
  // when it is parsed.
  std::cout << ToUtf8(DecodeReply(static_cast<RegisterFormat>(args.format), FromUtf8(args.reply)))
            << "\n";
  return exit_code::kOk;
}

void AddCodecCommands(CLI::App& app, std::vector<Command>& commands) {
  // Static, because the options hold references to these fields and the lambda pushed below reads
  // them after parsing, once this function has returned.
  static RequestArgs request;
  CLI::App* req = app.add_subcommand(
      "request",
      "Print the Modbus RTU request frame (CRC included) as the Modbus console shows it: two "
      "lower-case hex digits and one space per byte. Function codes 1, 3, 5, 6, 15, 16; any "
      "other code exits 1. A request outside the protocol's limits (quantity, address space, "
      "a read from the broadcast address 0) or a value that does not fit its field exits 2, "
      "the reason on stderr: no number is cut to fit.");
  req->add_option("SLAVE", request.slave, "slave address (decimal, 0-255; 0 broadcasts a write)")
      ->required()
      ->check(CLI::Range(0, 255));
  // No range check here: RunRequest refuses codes outside the built set.
  req->add_option("FUNCTION", request.function, "function code: 1, 3, 5, 6, 15 or 16")->required();
  req->add_option("ADDRESS", request.address, "start address (decimal, 0-65535)")
      ->required()
      ->check(CLI::Range(0, 65535));
  // Left unchecked here, as CheckRequest judges the quantity against the function code.
  req->add_option("QUANTITY", request.quantity,
                  "number of coils or registers (decimal; unused by 5 and 6)")
      ->required();
  req->add_option("DATA", request.data,
                  "data text: 5 writes ON for exactly 0001; 6 the value; 15 coil bytes as hex "
                  "digits (CD01); 16 one value of 1, 2 or 4 registers as 4 hex digits each, "
                  "lowest word first, repeated to fill QUANTITY");
  // The two radix strings are the only values let through, and the first one is the default in
  // RequestArgs.
  req->add_option("RADIX", request.radix,
                  "how function 6 reads DATA: 16进制 (hex, the default) or 10进制 (decimal)")
      ->check(CLI::IsMember({"16进制", "10进制"}));
  commands.push_back({req, [] { return RunRequest(request); }});

  // Static for the same reason as request: the decode lambda reads it after parsing.
  static DecodeArgs decode;
  CLI::App* dec = app.add_subcommand(
      "decode",
      "Decode a Modbus read reply (frame text, e.g. \"01 03 04 00 0a 00 0b 2a 37 \") into "
      "values as the Modbus console shows them, each followed by one space. The byte count "
      "is the third byte; missing data bytes count as 0; the CRC is not checked.");
  dec->add_option("FORMAT", decode.format, "data format index:" + FormatList())
      ->required()
      ->check(CLI::Range(0, kRegisterFormatCount - 1));
  dec->add_option("REPLY", decode.reply, "the reply as frame text")->required();
  commands.push_back({dec, [] { return RunDecode(decode); }});
}

// A namespace-scope object, so it is constructed before main runs, with AddCodecCommands as its
// argument.
const Registration kRegistration(AddCodecCommands);

}  // namespace
}  // namespace qelmor::cli
