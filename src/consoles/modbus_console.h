// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Modbus console: a frame given as hex byte text, the reply shown as
// received or decoded in one of the nine register formats.

#include <optional>
#include <string>

#include "codec/modbus_reply.h"
#include "codec/modbus_request_check.h"
#include "consoles/console.h"

namespace qelmor {

// What one reply gives the console (and qelmor-cli): its check, the response
// edit's new text, and the reply part of the record line.
struct ModbusReplyView {
  ReplyCheck check;
  bool response_changed = false;
  std::u16string response;
  std::u16string recorded;
  ValueKind values = ValueKind::kNone;  // what the recorded reply's values are
};

class ModbusConsole : public Console {
 public:
  static constexpr unsigned kMinimumPeriod = 300;

  explicit ModbusConsole(SerialPort& port, LocalClock clock = LocalNow);

  // A line break in `command` reads as a space.
  // `format_index` is the format list's selection at the time of the
  // exchange, -1 when none is selected.
  ExchangeOutcome Send(const std::u16string& command, int format_index);
  ExchangeOutcome Tick(const std::u16string& command, int format_index);

  LineStep OnLine(const ConsoleRequest& request) const override;

  // `reply` (frame text) to the request `command` in the format list's entry
  // `format_index` (-1: none selected). A faulty reply is never decoded: the
  // response names what is wrong (format 0 still shows the bytes) and the
  // record keeps the bytes with a short mark after them. A write's
  // acknowledgement holds no values: it is shown as received in any format.
  // `cut_short`: the exchange found the reply cut off by its read timing,
  // which a reply of the wrong length is then blamed on.
  static ModbusReplyView ViewReply(const std::u16string& command, const std::u16string& reply,
                                   int format_index, bool cut_short = false);
  // The same on a Modbus TCP server: `sent` and `reply` are frames with
  // their MBAP headers (see CheckMbapReply); the values are those of the
  // PDU, decoded as an RTU reply's.
  static ModbusReplyView ViewMbapReply(const std::u16string& sent, const std::u16string& reply,
                                       int format_index);

  // The request the library tree puts into the command edit: empty for a
  // function code the builder does not know; for a request the protocol does
  // not allow (see CheckRequest), no text and the problem. For a Modbus TCP
  // server (`unit_pdu`) the unit id and PDU only, without the CRC, and unit 0
  // may be read (CheckUnitRequest).
  struct BuiltRequest {
    std::u16string text;
    RequestProblem problem = RequestProblem::kNone;
  };
  static BuiltRequest RequestText(int slave, int function, int address, int quantity,
                                  const std::u16string& data, const std::u16string& radix,
                                  bool unit_pdu = false);

  // The response edit's text when another reply format is chosen: the last
  // reply decoded again in `format_index`. None when there is no reply to
  // show again or no format is selected (the edit then keeps its text).
  std::optional<std::u16string> ReshowReply(int format_index) const;
  // The response edit was emptied for a new request: no reply to show again.
  void ForgetReply() { last_reply.reset(); }

 private:
  struct ShownReply {
    std::u16string command;
    std::u16string reply;
    bool cut_short = false;
    bool mbap = false;  // command and reply are Modbus TCP frames
  };
  ModbusReplyView View(const ShownReply& shown, int format_index) const;

  // Written: recorded, also with an empty reply.
  ExchangeResult ApplyLine(const ConsoleRequest& request, const LineResult& line,
                           ExchangeOutcome& outcome) override;

  std::optional<ShownReply> last_reply;
};

}  // namespace qelmor
