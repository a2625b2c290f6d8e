// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/modbus_console.h"

#include "codec/frame_text.h"
#include "codec/register_format.h"
#include "consoles/console_messages.h"
#include "serial/serial_port.h"

namespace qelmor {

ModbusConsole::ModbusConsole(SerialPort& port, LocalClock clock)
    : Console(port, kMinimumPeriod, kPeriodBelow300, std::move(clock)) {}

ExchangeOutcome ModbusConsole::Send(const std::u16string& command, int format_index) {
  return Run({command, format_index, false});
}

ExchangeOutcome ModbusConsole::Tick(const std::u16string& command, int format_index) {
  return Run({command, format_index, true});
}

LineStep ModbusConsole::OnLine(const ConsoleRequest& request) const {
  return [&port = port, frame = LineBreaksAsSpaces(request.command)] {
    return SendHexOnLine(port, frame);
  };
}

ExchangeResult ModbusConsole::ApplyLine(const ConsoleRequest& request, const LineResult& line,
                                        ExchangeOutcome& outcome) {
  if (!WentOnLine(line.result)) return line.result;
  const std::u16string frame = LineBreaksAsSpaces(request.command);
  const ModbusReplyView view = ViewReply(frame, line.reply, request.format_index, line.cut_short);
  last_reply = ShownReply{frame, line.reply, line.cut_short};
  CountExchange(CountedAs(view.check), line.reply_time);
  outcome.response_changed = view.response_changed;
  if (view.response_changed) outcome.response = TextBeforeNul(view.response);
  // A broadcast hears nothing by design: its line says so, not "no reply".
  if (view.check.verdict == ReplyVerdict::NoReply) {
    RecordNoReply(frame, true, outcome);
  } else {
    Record(frame, view.recorded, view.values, outcome, request.format_index);
  }
  return line.result;
}

ModbusReplyView ModbusConsole::ViewReply(const std::u16string& command, const std::u16string& reply,
                                         int format_index, bool cut_short) {
  ModbusReplyView view;
  view.check = CheckFrameReply(command, reply);
  if (cut_short && view.check.fault == ReplyFault::WrongLength) {
    view.check.fault = ReplyFault::CutShort;
  }
  view.recorded = reply;
  const bool faulty = IsFaulty(view.check);
  const bool broadcast = view.check.verdict == ReplyVerdict::Broadcast;
  const std::optional<ModbusRequestHead> request = RecogniseRequest(ParseFrameText(command).bytes);
  const bool acknowledgement = request && IsWriteFunction(request->function);
  // With no format selected the response edit keeps its text and the record
  // gets the reply as received.
  if (format_index >= 0 && format_index < kRegisterFormatCount) {
    const auto format = static_cast<RegisterFormat>(format_index);
    view.response_changed = true;
    if (broadcast) {
      view.response = ReplyCheckText(view.check);
    } else if (faulty) {
      view.response = format == RegisterFormat::Data ? reply : ReplyCheckText(view.check);
    } else if (acknowledgement) {
      view.response = reply;
    } else {
      view.recorded = DecodeReply(format, reply);
      view.response = view.recorded;
      view.values = ModbusValueKind(format_index);
    }
  }
  if (faulty || broadcast) view.recorded += ReplyCheckMark(view.check);
  return view;
}

ModbusConsole::BuiltRequest ModbusConsole::RequestText(int slave, int function, int address,
                                                       int quantity, const std::u16string& data,
                                                       const std::u16string& radix) {
  BuiltRequest built;
  built.problem = CheckRequest(slave, function, address, quantity);
  if (built.problem == RequestProblem::kNone) {
    SerialPort::BuildRequest(built.text, slave, function, address, quantity, data, radix);
  }
  return built;
}

std::optional<std::u16string> ModbusConsole::ReshowReply(int format_index) const {
  if (!last_reply) return std::nullopt;
  const ModbusReplyView view = ViewReply(last_reply->command, last_reply->reply, format_index, last_reply->cut_short);
  if (!view.response_changed) return std::nullopt;
  return std::u16string(TextBeforeNul(view.response));
}

}  // namespace qelmor
