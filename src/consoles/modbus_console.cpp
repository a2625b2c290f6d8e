// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/modbus_console.h"

#include <vector>

#include "codec/frame_text.h"
#include "codec/mbap.h"
#include "codec/modbus_frame.h"
#include "codec/register_format.h"
#include "consoles/console_messages.h"
#include "serial/serial_port.h"

namespace qelmor {

ModbusConsole::ModbusConsole(SerialPort& port, LocalClock clock)
    : Console(port, kMinimumPeriod, kPeriodBelow300, std::move(clock)) {}

// Send and Tick differ only in the request's last field, false for a send and true for a tick; the
// base class's Run handles both.
ExchangeOutcome ModbusConsole::Send(const std::u16string& command, int format_index) {
  return Run({command, format_index, false});
}

ExchangeOutcome ModbusConsole::Tick(const std::u16string& command, int format_index) {
  return Run({command, format_index, true});
}

// Builds on the console's thread the step the worker runs. A frame refused for carrying an RTU CRC
// on Modbus TCP never touches the port. Otherwise the step captures the port by reference and the
// frame by value, so it does not depend on `request` outliving it.
LineStep ModbusConsole::OnLine(const ConsoleRequest& request) const {
  std::u16string frame = LineBreaksAsSpaces(request.command);
  // The CRC of a frame meant for a serial line would reach the server as part
  // of the PDU.
  if (port.modbus_tcp() && CarriesRtuCrc(ParseFrameText(frame).bytes)) {
    return [] {
      LineResult refused;
      refused.result = ExchangeResult::kRtuCrcOnModbusTcp;
      return refused;
    };
  }
  return [&port = port, frame = std::move(frame)] { return SendHexOnLine(port, frame); };
}

ExchangeResult ModbusConsole::ApplyLine(const ConsoleRequest& request, const LineResult& line,
                                        ExchangeOutcome& outcome) {
  // A refused or failed exchange records nothing and leaves last_reply as it was.
  if (!WentOnLine(line.result)) return line.result;
  // On a Modbus TCP server the frame as sent, header and all, is what the
  // record shows.
  const bool mbap = !line.sent.empty();
  const std::u16string frame = mbap ? line.sent : LineBreaksAsSpaces(request.command);
  // Stored so that ReshowReply can decode this same reply again in another format.
  last_reply = ShownReply{frame, line.reply, line.cut_short, mbap};
  const ModbusReplyView view = View(*last_reply, request.format_index);
  CountExchange(CountedAs(view.check), line.reply_time);
  outcome.response_changed = view.response_changed;
  if (view.response_changed) outcome.response = TextBeforeNul(view.response);
  // A broadcast hears nothing by design: its line says so, not "no reply".
  if (view.check.verdict == ReplyVerdict::kNoReply) {
    RecordNoReply(frame, true, outcome);
  } else {
    Record(frame, view.recorded, view.values, outcome, request.format_index);
  }
  return line.result;
}

namespace {

// What the response edit and the record show of a checked reply: `reply` as
// received, or `values` (an RTU reply's bytes from the slave on) decoded.
ModbusReplyView Present(const ReplyCheck& check, bool acknowledgement,
                        const std::u16string& reply, const std::u16string& values,
                        int format_index) {
  // A faulty reply or a broadcast is never decoded. With a format selected, such a reply shows the
  // check's text, except that format Data still shows a faulty reply's bytes. An acknowledgement
  // keeps the reply as received. Any other reply is decoded from `values`. A faulty or broadcast
  // reply gets the check's mark in the record, whether or not a format is selected.
  ModbusReplyView view;
  view.check = check;
  view.recorded = reply;
  const bool faulty = IsFaulty(view.check);
  const bool broadcast = view.check.verdict == ReplyVerdict::kBroadcast;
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
      view.recorded = format == RegisterFormat::Data ? reply : DecodeReply(format, values);
      view.response = view.recorded;
      view.values = ModbusValueKind(format_index);
    }
  }
  if (faulty || broadcast) view.recorded += ReplyCheckMark(view.check);
  return view;
}

// A frame that is not a recognised request also gives false.
bool IsWriteRequest(std::span<const uint8_t> rtu_frame) {
  const std::optional<ModbusRequestHead> request = RecogniseRequest(rtu_frame);
  return request && IsWriteFunction(request->function);
}

// The unit id and PDU of a frame with its MBAP header, as RTU frame text.
std::u16string RtuText(const std::vector<uint8_t>& frame) {
  // A frame shorter than the MBAP prefix gives empty text. Otherwise the header is stripped and a
  // CRC is added, so the PDU reads as an RTU frame for the request check and the decoder.
  if (frame.size() < kMbapPrefix) return {};
  const std::vector<uint8_t> rtu = WithCrc(std::span(frame).subspan(kMbapPrefix));
  return FrameText(rtu.data(), rtu.size());
}

}  // namespace

ModbusReplyView ModbusConsole::ViewReply(const std::u16string& command, const std::u16string& reply,
                                         int format_index, bool cut_short) {
  ReplyCheck check = CheckFrameReply(command, reply);
  // A wrong length is blamed on the read timing only when the port found the reply cut off.
  if (cut_short && check.fault == ReplyFault::kWrongLength) check.fault = ReplyFault::kCutShort;
  // An RTU reply already runs from the slave on, so the same text serves as both the reply shown
  // and the values decoded.
  return Present(check, IsWriteRequest(ParseFrameText(command).bytes), reply, reply,
                 format_index);
}

ModbusReplyView ModbusConsole::ViewMbapReply(const std::u16string& sent,
                                             const std::u16string& reply, int format_index) {
  const std::vector<uint8_t> request = ParseFrameText(sent).bytes;
  const std::vector<uint8_t> answer = ParseFrameText(reply).bytes;
  // The request is turned into RTU text and parsed again, so the same write test as for a serial
  // frame applies.
  const std::u16string request_rtu = RtuText(request);
  return Present(CheckMbapReply(request, answer),
                 IsWriteRequest(ParseFrameText(request_rtu).bytes), reply, RtuText(answer),
                 format_index);
}

ModbusReplyView ModbusConsole::View(const ShownReply& shown, int format_index) const {
  return shown.mbap ? ViewMbapReply(shown.command, shown.reply, format_index)
                    : ViewReply(shown.command, shown.reply, format_index, shown.cut_short);
}

ModbusConsole::BuiltRequest ModbusConsole::RequestText(int slave, int function, int address,
                                                       int quantity, const std::u16string& data,
                                                       const std::u16string& radix,
                                                       bool unit_pdu) {
  // The protocol check comes first; a refused request returns with empty text and its problem.
  BuiltRequest built;
  built.problem = unit_pdu ? CheckUnitRequest(slave, function, address, quantity)
                           : CheckRequest(slave, function, address, quantity);
  if (built.problem != RequestProblem::kNone) return built;
  if (!unit_pdu) {
    BuildRequest(built.text, slave, function, address, quantity, data, radix);
    return built;
  }
  // For a Modbus TCP unit, the RTU request bytes are built and then their CRC is dropped.
  const std::vector<uint8_t> bytes =
      WithoutCrc(RequestBytes(slave, function, address, quantity, data, radix));
  built.text = FrameText(bytes.data(), bytes.size());
  return built;
}

// Decodes the stored frame and reply, not the edit's text, so choosing another format redecodes
// exactly what was received. As in the record, the text stops at its first NUL.
std::optional<std::u16string> ModbusConsole::ReshowReply(int format_index) const {
  if (!last_reply) return std::nullopt;
  const ModbusReplyView view = View(*last_reply, format_index);
  if (!view.response_changed) return std::nullopt;
  return std::u16string(TextBeforeNul(view.response));
}

}  // namespace qelmor
