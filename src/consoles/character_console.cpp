// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/character_console.h"

#include "consoles/console_messages.h"
#include "serial/serial_port.h"

namespace qelmor {

CharacterConsole::CharacterConsole(SerialPort& port, LocalClock clock)
    : Console(port, kMinimumPeriod, kPeriodBelow200, std::move(clock)) {}

ExchangeOutcome CharacterConsole::Send(const std::u16string& command) {
  // Send and Tick differ only in the tick flag. With it, Refuse and Finish stop the loop on a
  // closed port or a failed exchange.
  return Run({command, -1, false});
}

ExchangeOutcome CharacterConsole::Tick(const std::u16string& command) {
  return Run({command, -1, true});
}

LineStep CharacterConsole::OnLine(const ConsoleRequest& request) const {
  // The port is captured by reference and the command by copy, so the step does not depend on the
  // request. The port must outlive the step.
  return [&port = port, command = request.command] { return SendTextOnLine(port, command); };
}

ExchangeResult CharacterConsole::ApplyLine(const ConsoleRequest& request, const LineResult& line,
                                           ExchangeOutcome& outcome) {
  // A result that never went on the line is passed through unchanged; Console::Finish gives it its
  // message and stops a loop.
  if (!WentOnLine(line.result)) return line.result;
  const bool replied = line.result == ExchangeResult::kReply;
  // Every exchange that went on the line is counted, and one with no reply is counted as
  // Reply::kNone with its reply time.
  CountExchange(replied ? CountedAs(line.reply) : LineStatistics::Reply::kNone, line.reply_time);
  if (replied) {
    outcome.response_changed = true;
    // The response edit shows the reply only up to its first NUL.
    outcome.response = TextBeforeNul(line.reply);
    Record(request.command, line.reply, ValueKind::kSignedNumbers, outcome);
  } else {
    outcome.no_reply = true;
    // The record edit keeps replies only; the log keeps every exchange.
    RecordNoReply(request.command, false, outcome);
  }
  return line.result;
}

std::u16string_view CharacterConsole::PortRefusal() const {
  // An empty view means the port can be used.
  return port.modbus_tcp() ? kNeedsSerialLine : std::u16string_view();
}

}  // namespace qelmor
