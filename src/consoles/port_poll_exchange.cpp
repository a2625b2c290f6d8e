// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/port_poll_exchange.h"

#include "codec/frame_text.h"
#include "codec/mbap.h"
#include "codec/modbus_frame.h"
#include "consoles/line_result.h"
#include "serial/serial_port.h"

namespace qelmor {

PollAnswer PortPollExchange::Exchange(std::span<const uint8_t> request) {
  // The consoles' choice is put back after the poll; both run on the same
  // worker, so no console exchange sees the poll's setting.
  // A Modbus TCP server takes the unit id and PDU under an MBAP header, without the CRC.
  const bool mbap = port.modbus_tcp();
  const std::span<const uint8_t> sent = mbap && request.size() >= 2 ? request.first(request.size() - 2) : request;
  const bool console_fast = port.fast_read.exchange(true);
  const LineResult line = SendHexOnLine(port, FrameText(sent.data(), sent.size()));
  port.fast_read = console_fast;
  PollAnswer answer;
  if (line.cancelled) {
    answer.line = PollAnswer::Line::kClosed;
  } else if (line.device_gone || port.waiting_for_device()) {
    answer.line = PollAnswer::Line::kDeviceGone;
  } else if (line.result != ExchangeResult::kWritten) {
    answer.line = PollAnswer::Line::kWriteFailed;
  } else if (line.reply.empty()) {
    answer.line = PollAnswer::Line::kNoReply;
  } else {
    answer.line = PollAnswer::Line::kReply;
    answer.reply = ParseFrameText(line.reply).bytes;
    answer.cut_short = line.cut_short;
    if (mbap) {
      MbapUnwrapped rtu = UnwrapMbapReply(ParseFrameText(line.sent).bytes, answer.reply);
      answer.reply = std::move(rtu.rtu);
      answer.framing = rtu.fault;
    }
  }
  return answer;
}

}  // namespace qelmor
