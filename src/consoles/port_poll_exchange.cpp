// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/port_poll_exchange.h"

#include "codec/frame_text.h"
#include "codec/modbus_frame.h"
#include "consoles/line_result.h"
#include "serial/serial_port.h"

namespace qelmor {

PollAnswer PortPollExchange::Exchange(std::span<const uint8_t> request) {
  // The consoles' choice is put back after the poll; both run on the same
  // worker, so no console exchange sees the poll's setting.
  const bool console_fast = port.fast_read.exchange(true);
  const LineResult line = SendHexOnLine(port, FrameText(request.data(), request.size()));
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
  }
  return answer;
}

}  // namespace qelmor
