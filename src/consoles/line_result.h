// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The part of an exchange that happens on the line: what the port returned.
// It runs on the exchange worker and touches nothing but the port; the
// console or the search applies it on its own thread afterwards.

#include <chrono>
#include <optional>
#include <string>

#include "consoles/exchange_result.h"

namespace qelmor {

class SerialPort;

struct LineResult {
  ExchangeResult result = ExchangeResult::kWriteFailed;
  std::u16string reply;    // as the exchange left it (empty when it did not write it)
  int polls = -1;          // the poll count to show first (read timing's show_poll_count), or -1
  bool cancelled = false;  // the port was closed under it: nothing is applied
  // The port's device had gone when the exchange failed its write or heard
  // nothing (the one time it is asked): a gap in the line, not a fault of the
  // device's.
  bool device_gone = false;
  // Why it went, when the device says (UTF-8): a lost connection to a port
  // server, a server that flooded the line.
  std::string gone_detail;
  // From the write's end to the reply's last byte, taken on the line.
  std::optional<std::chrono::microseconds> reply_time;
  // A hex exchange's reply was cut off by the fixed wait (SerialPort::last_reply_cut_short).
  bool cut_short = false;
  // The frame as a hex exchange framed it for a Modbus TCP server (MBAP
  // header and all, SerialPort::last_sent_frame); empty when sent as typed.
  std::u16string sent;
};

// The character exchange of `command`.
LineResult SendTextOnLine(SerialPort& port, const std::u16string& command);
// The hex-frame exchange of `frame`.
LineResult SendHexOnLine(SerialPort& port, const std::u16string& frame);

}  // namespace qelmor
