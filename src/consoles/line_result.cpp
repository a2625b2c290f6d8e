// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/line_result.h"

#include "serial/serial_port.h"

namespace qelmor {
namespace {

// What the exchange left on the port beside its result, and whether its
// device went: asked only when the write failed or nothing was heard, so a
// device that answered is never taken for gone.
void TakeFromPort(SerialPort& port, LineResult& line) {
  line.reply_time = port.last_reply_time();
  line.cancelled = port.cancelled();
  const bool heard_nothing = WentOnLine(line.result) && !line.reply_time;
  line.device_gone =
      (line.result == ExchangeResult::kWriteFailed || heard_nothing) && port.DeviceGone();
  if (line.device_gone) line.gone_detail = port.GoneDetail();
}

}  // namespace

LineResult SendTextOnLine(SerialPort& port, const std::u16string& command) {
  LineResult line;
  line.result =
      ResultOf(port.SendText(command, line.reply, [&line](int polls) { line.polls = polls; }));
  TakeFromPort(port, line);
  return line;
}

LineResult SendHexOnLine(SerialPort& port, const std::u16string& frame) {
  LineResult line;
  line.result = ResultOf(port.SendHex(frame, line.reply));
  line.cut_short = port.last_reply_cut_short();
  line.sent = port.last_sent_frame();
  TakeFromPort(port, line);
  return line;
}

}  // namespace qelmor
