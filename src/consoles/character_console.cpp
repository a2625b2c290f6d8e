#include "consoles/character_console.h"

#include "consoles/console_messages.h"
#include "serial/serial_port.h"

namespace qelmor {

CharacterConsole::CharacterConsole(SerialPort& port, LocalClock clock)
    : Console(port, kMinimumPeriod, kPeriodBelow200, std::move(clock)) {}

ExchangeOutcome CharacterConsole::Send(const std::u16string& command) {
  return SendStep([&](ExchangeOutcome& outcome) { return SendCommand(command, outcome); });
}

ExchangeOutcome CharacterConsole::Tick(const std::u16string& command) {
  return TickStep([&](ExchangeOutcome& outcome) { return SendCommand(command, outcome); });
}

int CharacterConsole::SendCommand(const std::u16string& command, ExchangeOutcome& outcome) {
  std::u16string reply;
  const int result = port.SendText(command, reply);
  if (result == -1 || result == 0) return result;
  CountExchange(result == 1 ? CountedAs(reply) : LineStatistics::Reply::None);
  if (result == 1) {
    outcome.response_changed = true;
    outcome.response = TextBeforeNul(reply);
    Record(command, reply, ValueKind::kSignedNumbers, outcome);
  }
  return 1;
}

std::u16string_view CharacterConsole::MessageFor(int result) const {
  return result == -1 ? kIllegalCharacters : kTransmissionFailed;
}

}  // namespace qelmor
