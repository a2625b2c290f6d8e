// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the two consoles share: the repeat loop, the exchange record and the
// steps of Send and of a loop tick. A view calls these and only applies the
// outcome to its widgets and timer.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "record/exchange_record.h"
#include "consoles/line_statistics.h"
#include "consoles/line_result.h"
#include "consoles/repeat_loop.h"

namespace qelmor {

class SerialPort;

// What one Send or tick asks of the view, applied in this order: stop the
// timer and enable the period edit, update the edits, then show the message.
struct ExchangeOutcome {
  // What the exchange came to; none when nothing ran (refused, cancelled, a note).
  std::optional<ExchangeResult> result;
  bool response_changed = false;  // write `response` into the response edit
  std::u16string response;
  // Written, and nothing came back: the response edit keeps the last reply
  // that came, marked as not the answer to this command until the next one.
  bool no_reply = false;
  bool recorded = false;      // a line was put on top of the record (record().line(0))
  bool loop_stopped = false;  // the loop stopped: kill the timer, enable the period edit
  // The port's device had gone: the window closes the port or, with the
  // port's reconnect on, waits for the device (nothing is then recorded or
  // shown, and a loop goes on).
  bool port_gone = false;
  std::string gone_detail;  // why it went, when the device can say (UTF-8)
  std::u16string message;     // shown when not empty, captioned "提示/Hint"
};

// What the form held when Send was pressed or the loop ticked.
struct ConsoleRequest {
  std::u16string command;
  int format_index = -1;  // the Modbus console's format list, -1 none
  bool tick = false;      // a loop tick rather than Send
};

// The line part of an exchange, bound to its port and request: safe to run on
// the exchange worker, as it touches nothing of the console.
using LineStep = std::function<LineResult()>;

class Console {
 public:
  virtual ~Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The Continue button with the period edit's text.
  LoopStart Continue(std::u16string_view period_text);
  // The Stop button; true when the loop was running.
  bool Stop() { return loop.Stop(); }
  // The Clear button: empties the record and starts the line statistics anew.
  void Clear() {
    exchange_record.Clear();
    line_statistics.Reset();
  }

  // One Send or tick in three steps, so that the line part can run on the
  // exchange worker while the console stays on its owner's thread:
  // Refuse (the outcome when the port is closed or of a kind the console
  // cannot use: nothing goes on the line),
  // the line step, then Finish with what the line returned.
  std::optional<ExchangeOutcome> Refuse(const ConsoleRequest& request);
  virtual LineStep OnLine(const ConsoleRequest& request) const = 0;
  // A cancelled exchange gives an empty outcome: nothing recorded or shown.
  ExchangeOutcome Finish(const ConsoleRequest& request, const LineResult& line);
  // All three on the calling thread.
  ExchangeOutcome Run(const ConsoleRequest& request);
  // Puts a note on top of the record (the port went, came back): a line of
  // its own, told to the listeners like an exchange.
  ExchangeOutcome Note(std::u16string_view text);

  const ExchangeRecord& record() const { return exchange_record; }
  const LineStatistics& statistics() const { return line_statistics; }
  SerialPort& serial_port() const { return port; }
  // The newest lines the record keeps in memory (see ExchangeRecord).
  void set_record_limit(size_t lines) { exchange_record.set_limit(lines); }
  // Told of every line as it is recorded, and of every exchange that brought
  // nothing back (RecordEntry::no_reply), on the thread that applies the
  // exchange (Finish; the window's thread in the window), not the worker's,
  // while the Listening given lives (it may outlive the console).
  Listening AddRecordListener(ExchangeRecord::Listener listener) {
    return exchange_record.AddListener(std::move(listener));
  }
  // Told when Clear empties the record, on the thread that clears.
  Listening AddClearListener(ExchangeRecord::ClearListener listener) {
    return exchange_record.AddClearListener(std::move(listener));
  }
  bool loop_running() const { return loop.running(); }
  unsigned minimum_period() const { return loop.minimum_period(); }

 protected:
  Console(SerialPort& port, unsigned minimum_period, std::u16string period_too_short,
          LocalClock clock);

  // What the line returned, applied: fills the outcome's response and record
  // parts and gives the exchange's result.
  virtual ExchangeResult ApplyLine(const ConsoleRequest& request, const LineResult& line,
                        ExchangeOutcome& outcome) = 0;

  // `format`: the Modbus format the reply's values are shown in, -1 none.
  void Record(std::u16string_view command, std::u16string_view reply, ValueKind values,
              ExchangeOutcome& outcome, int format = -1);
  // An exchange that brought nothing back: a line of the record when
  // `shown`, a row of the log files either way.
  void RecordNoReply(std::u16string_view command, bool shown, ExchangeOutcome& outcome);
  // Counts a written exchange with its reply time.
  void CountExchange(LineStatistics::Reply reply,
                     std::optional<std::chrono::microseconds> reply_time);
  // Why this console cannot use the open port at all (nothing is sent);
  // empty when it can.
  virtual std::u16string_view PortRefusal() const { return {}; }

  SerialPort& port;

 private:
  RepeatLoop loop;
  ExchangeRecord exchange_record;
  LineStatistics line_statistics;
  LocalClock clock;
};

}  // namespace qelmor
