#include "consoles/modbus_console.h"

#include "codec/register_format.h"
#include "consoles/console_messages.h"
#include "serial/serial_port.h"

namespace qelmor {

ModbusConsole::ModbusConsole(SerialPort& port, LocalClock clock)
    : Console(port, kMinimumPeriod, kPeriodBelow300, std::move(clock)) {}

ExchangeOutcome ModbusConsole::Send(const std::u16string& command, int format_index) {
  return SendStep(
      [&](ExchangeOutcome& outcome) { return SendRequest(command, format_index, outcome); });
}

ExchangeOutcome ModbusConsole::Tick(const std::u16string& command, int format_index) {
  return TickStep(
      [&](ExchangeOutcome& outcome) { return SendRequest(command, format_index, outcome); });
}

int ModbusConsole::SendRequest(const std::u16string& command, int format_index,
                               ExchangeOutcome& outcome) {
  std::u16string reply;
  const int result = port.SendHex(command, reply);
  if (result != 1) return result;
  // With no format selected the response edit keeps its text and the record
  // gets the reply as received.
  if (format_index >= 0 && format_index < kRegisterFormatCount) {
    reply = DecodeReply(static_cast<RegisterFormat>(format_index), reply);
    outcome.response_changed = true;
    outcome.response = TextBeforeNul(reply);
  }
  Record(command, reply, ModbusValueKind(format_index), outcome);
  return 1;
}

std::u16string ModbusConsole::RequestText(int slave, int function, int address, int quantity,
                                          const std::u16string& data, const std::u16string& radix) {
  std::u16string request;
  SerialPort::BuildRequest(request, slave, function, address, quantity, data, radix);
  return request;
}

std::u16string_view ModbusConsole::MessageFor(int result) const {
  if (result == -2) return kIllegalGroups;
  if (result == -1) return kErrorSendingData;
  return kTransmissionFailed;
}

}  // namespace qelmor
