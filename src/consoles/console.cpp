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
  ExchangeOutcome outcome;
  // The console's refusal is checked first, so an unusable port is reported even while its device
  // is away.
  if (port.opened && !PortRefusal().empty()) {
    outcome.message = PortRefusal();
    if (request.tick) outcome.loop_stopped = loop.Stop();
    return outcome;
  }
  // An open port whose device is present lets the exchange go on.
  if (port.opened && !port.waiting_for_device()) return std::nullopt;
  if (port.opened) {
    // The device is away and waited for: a loop goes on without writing.
    if (!request.tick) outcome.message = kPortWaitingForDevice;
    return outcome;
  }
  outcome.message = kPortNotOpen;
  // Send on a closed port only shows the message; a loop tick also stops the loop.
  if (request.tick) outcome.loop_stopped = loop.Stop();
  return outcome;
}

ExchangeOutcome Console::Finish(const ConsoleRequest& request, const LineResult& line) {
  ExchangeOutcome outcome;
  // A cancelled line sets none of the outcome's fields.
  if (line.cancelled) return outcome;
  outcome.port_gone = line.device_gone;
  outcome.gone_detail = line.gone_detail;
  // Waited for, a gone device is a gap in the line; otherwise the exchange
  // failed like any other.
  if (outcome.port_gone && port.reconnect) return outcome;
  const ExchangeResult result = ApplyLine(request, line, outcome);
  outcome.result = result;
  // Success returns with no message and the loop left running.
  if (WentOnLine(result)) return outcome;
  outcome.message = TextsOf(result).message;
  // Every failure has its message; the loop stops before it is shown.
  if (request.tick) outcome.loop_stopped = loop.Stop();
  return outcome;
}

ExchangeOutcome Console::Run(const ConsoleRequest& request) {
  if (std::optional<ExchangeOutcome> refused = Refuse(request)) return *refused;
  // OnLine only builds the step; calling it here runs the line exchange on this thread.
  return Finish(request, OnLine(request)());
}

ExchangeOutcome Console::Note(std::u16string_view text) {
  ExchangeOutcome outcome;
  exchange_record.AddNote(clock(), text);
  outcome.recorded = true;
  return outcome;
}

void Console::Record(std::u16string_view command, std::u16string_view reply, ValueKind values,
                     ExchangeOutcome& outcome, int format) {
  exchange_record.Add(clock(), command, reply, values, format);
  outcome.recorded = true;
}

void Console::RecordNoReply(std::u16string_view command, bool shown, ExchangeOutcome& outcome) {
  exchange_record.AddNoReply(clock(), command, shown);
  // An unshown no-reply still reaches the record, but `recorded` stays false, since no line was
  // added to the edit.
  if (shown) outcome.recorded = true;
}

void Console::CountExchange(LineStatistics::Reply reply,
                            std::optional<std::chrono::microseconds> reply_time) {
  line_statistics.Count(reply, reply_time);
}

}  // namespace qelmor
