// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_options.h"

#include <iostream>
#include <vector>

#include "codec/utf8.h"
#include "consoles/console_messages.h"
#include "serial/network_port.h"

namespace qelmor::cli {
namespace {

// Texts for the open errors; kOther and kNone leave the switch and get the general sentence at the
// end.
std::string ReasonOf(OpenError error) {
  switch (error) {
    case OpenError::kNotFound:
      return "no such port";
    case OpenError::kBusy:
      return "the port is in use by another program";
    case OpenError::kPermissionDenied:
      return "permission denied (is the user in the dialout group?)";
    case OpenError::kNetwork:
      return "the port server cannot be reached";
    case OpenError::kOther:
    case OpenError::kNone:
      break;
  }
  return "not a serial port, or the system refused to open it";
}

// The options' line; CLI11 has checked each against its table.
LineSettings LineOf(const LineOptions& options) {
  LineSettings line;
  line.baud = options.baud;
  // Only a one-letter text is looked up; any other length, or a letter ParityOfLetter does not
  // know, gives no parity.
  line.parity = options.parity.size() == 1 ? ParityOfLetter(options.parity[0]).value_or(Parity::None)
                                           : Parity::None;
  line.data_bits = options.data;
  // Any count other than 2 gives one stop bit.
  line.stop_bits = options.stop == 2 ? StopBits::Two : StopBits::One;
  return line;
}

// Copies a table into a vector, the form CLI::IsMember is given here to check a value against.
template <typename Table>
std::vector<typename Table::value_type> Members(const Table& table) {
  return {table.begin(), table.end()};
}

std::vector<std::string> ParityNames() {
  std::vector<std::string> names;
  // Each parity letter becomes a one-character string; --parity is matched against these ignoring
  // case.
  for (char letter : kParityLetters) names.emplace_back(1, letter);
  return names;
}

}  // namespace

void AddLineOptions(CLI::App& command, LineOptions& options) {
  std::vector<unsigned> rates;
  // The accepted rates are the baud table read by index, from 0 up to kBaudRateCount - 1.
  for (int i = 0; i < kBaudRateCount; ++i) rates.push_back(BaudRateOfIndex(i));
  command
      .add_option("--port", options.port,
                  "the port: a name of the standard list (COM1..COM99, see `ports`), a "
                  "device path such as /dev/ttyUSB0 or /dev/serial/by-id/..., or a port "
                  "server: tcp://HOST:PORT (raw TCP) or rfc2217://HOST:PORT; or a Modbus TCP "
                  "server, modbus-tcp://HOST[:PORT] (port 502 when left out; modbus and hex "
                  "only)")
      ->required()
      ->type_name("PORT");
  command.add_option("--baud", options.baud, "baud rate (default 9600)")
      ->check(CLI::IsMember(rates))
      ->type_name("RATE");
  command.add_option("--parity", options.parity, "parity: E even, O odd, N none (default N)")
      ->check(CLI::IsMember(ParityNames(), CLI::ignore_case))
      ->type_name("PARITY");
  command.add_option("--data", options.data, "data bits (default 8)")
      ->check(CLI::IsMember(Members(kDataBitCounts)))
      ->type_name("BITS");
  command.add_option("--stop", options.stop, "stop bits (default 1)")
      ->check(CLI::IsMember(Members(kStopBitCounts)))
      ->type_name("BITS");
}

bool OpenPort(SerialPort& port, const LineOptions& options) {
  const std::u16string name = FromUtf8(options.port);
  // The standard list is filled and the typed name added to it before Open, which is given that
  // name.
  port.ports.ListStandardPorts();
  port.ports.AddTypedPort(name);

  if (port.Open(name, LineOf(options))) {
    return true;
  }
  // The device path only where it says more than the name (COM3, a friendly name).
  const std::string path = ToUtf8(port.ports.GetDevicePath(name));
  // The device path is shown in parentheses only when it is not empty and differs from the text
  // given; the port's own detail is preferred to the general reason.
  std::cerr << "qelmor-cli: cannot open " << options.port
            << (path.empty() || path == options.port ? "" : " (" + path + ")") << ": "
            << (port.last_open_detail().empty() ? ReasonOf(port.last_open_error())
                                                : port.last_open_detail())
            << "\n";
  return false;
}

bool RefusedForCharacters(const LineOptions& options) {
  // Only a Modbus TCP port text is refused; a serial path or another port server returns false, so
  // the caller goes on.
  if (!IsModbusTcpPortText(FromUtf8(options.port))) return false;
  std::cerr << "qelmor-cli: " << ToUtf8(kNeedsSerialLine) << "\n";
  return true;
}

}  // namespace qelmor::cli
