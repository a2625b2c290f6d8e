// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/console.h"

#include "consoles/console_messages.h"
#include "serial/serial_port.h"

namespace qelmor {

Console::Console(SerialPort& port, unsigned minimum_period, std::u16string period_too_short,
                 LocalClock clock)
    : port(port), loop(minimum_period, std::move(period_too_short)), clock(std::move(clock)) {}

LoopStart Console::Continue(std::u16string_view period_text) {
  return loop.Continue(port.opened, period_text);
}

std::optional<ExchangeOutcome> Console::Refuse(const ConsoleRequest& request) {
  if (port.opened) return std::nullopt;
  ExchangeOutcome outcome;
  outcome.message = kPortNotOpen;
  if (request.tick) outcome.loop_stopped = loop.Stop();
  return outcome;
}

ExchangeOutcome Console::Finish(const ConsoleRequest& request, const LineResult& line) {
  ExchangeOutcome outcome;
  if (line.cancelled) return outcome;
  outcome.result = ApplyLine(request, line, outcome);
  if (outcome.result == 1) return outcome;
  outcome.message = MessageFor(outcome.result);
  // Every failure has its message; the loop stops before it is shown.
  if (request.tick) outcome.loop_stopped = loop.Stop();
  return outcome;
}

ExchangeOutcome Console::Run(const ConsoleRequest& request) {
  if (std::optional<ExchangeOutcome> refused = Refuse(request)) return *refused;
  return Finish(request, OnLine(request)());
}

void Console::Record(std::u16string_view command, std::u16string_view reply, ValueKind values,
                     ExchangeOutcome& outcome) {
  exchange_record.Add(clock(), command, reply, values);
  outcome.recorded = true;
}

void Console::CountExchange(LineStatistics::Reply reply,
                            std::optional<std::chrono::microseconds> reply_time) {
  line_statistics.Count(reply, reply_time);
}

}  // namespace qelmor
