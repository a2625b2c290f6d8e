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

int ModbusConsole::ApplyLine(const ConsoleRequest& request, const LineResult& line,
                             ExchangeOutcome& outcome) {
  if (line.code != 1) return line.code;
  const std::u16string frame = LineBreaksAsSpaces(request.command);
  const ModbusReplyView view = ViewReply(frame, line.reply, request.format_index);
  CountExchange(CountedAs(view.check), line.reply_time);
  outcome.response_changed = view.response_changed;
  if (view.response_changed) outcome.response = TextBeforeNul(view.response);
  Record(frame, view.recorded, view.values, outcome, request.format_index);
  return 1;
}

ModbusReplyView ModbusConsole::ViewReply(const std::u16string& command, const std::u16string& reply,
                                         int format_index) {
  ModbusReplyView view;
  view.check = CheckFrameReply(command, reply);
  view.recorded = reply;
  const bool faulty = IsFaulty(view.check);
  // With no format selected the response edit keeps its text and the record
  // gets the reply as received.
  if (format_index >= 0 && format_index < kRegisterFormatCount) {
    const auto format = static_cast<RegisterFormat>(format_index);
    view.response_changed = true;
    if (!faulty) {
      view.recorded = DecodeReply(format, reply);
      view.response = view.recorded;
      view.values = ModbusValueKind(format_index);
    } else {
      view.response = format == RegisterFormat::Data ? reply : ReplyCheckText(view.check);
    }
  }
  if (faulty) view.recorded += ReplyCheckMark(view.check);
  return view;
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
