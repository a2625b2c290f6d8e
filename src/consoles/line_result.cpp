// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/line_result.h"

#include "serial/serial_port.h"

namespace qelmor {

LineResult SendTextOnLine(SerialPort& port, const std::u16string& command) {
  LineResult line;
  line.code = port.SendText(command, line.reply, [&line](int polls) { line.polls = polls; });
  line.reply_time = port.last_reply_time();
  line.cancelled = port.cancelled();
  line.device_gone = (line.code == 0 || line.code == 2) && port.DeviceGone();
  if (line.device_gone) line.gone_detail = port.GoneDetail();
  return line;
}

LineResult SendHexOnLine(SerialPort& port, const std::u16string& frame) {
  LineResult line;
  line.code = port.SendHex(frame, line.reply);
  line.reply_time = port.last_reply_time();
  line.cut_short = port.last_reply_cut_short();
  line.sent = port.last_sent_frame();
  line.cancelled = port.cancelled();
  line.device_gone = (line.code == 0 || (line.code == 1 && !line.reply_time)) && port.DeviceGone();
  if (line.device_gone) line.gone_detail = port.GoneDetail();
  return line;
}

}  // namespace qelmor
