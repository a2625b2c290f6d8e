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

ExchangeOutcome Console::SendStep(const Exchange& exchange) {
  ExchangeOutcome outcome;
  if (!port.opened) {
    outcome.message = kPortNotOpen;
    return outcome;
  }
  outcome.result = exchange(outcome);
  if (outcome.result != 1) outcome.message = MessageFor(outcome.result);
  return outcome;
}

ExchangeOutcome Console::TickStep(const Exchange& exchange) {
  ExchangeOutcome outcome = SendStep(exchange);
  // Every failure has its message; the loop stops before it is shown.
  if (!outcome.message.empty()) outcome.loop_stopped = loop.Stop();
  return outcome;
}

void Console::Record(std::u16string_view command, std::u16string_view reply, ValueKind values,
                     ExchangeOutcome& outcome) {
  exchange_record.Add(clock(), command, reply, values);
  outcome.recorded = true;
}

void Console::CountExchange(LineStatistics::Reply reply) {
  line_statistics.Count(reply, port.last_reply_time());
}

}  // namespace qelmor
