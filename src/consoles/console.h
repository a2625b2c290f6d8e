#pragma once
// What the two consoles share: the repeat loop, the exchange record and the
// steps of Send and of a loop tick. A view calls these and only applies the
// outcome to its widgets and timer.

#include <functional>
#include <string>
#include <string_view>

#include "consoles/exchange_record.h"
#include "consoles/line_statistics.h"
#include "consoles/repeat_loop.h"

namespace qelmor {

class SerialPort;

// What one Send or tick asks of the view, applied in this order: stop the
// timer and enable the period edit, update the edits, then show the message.
struct ExchangeOutcome {
  int result = 1;                 // the console's exchange result
  bool response_changed = false;  // write `response` into the response edit
  std::u16string response;
  bool recorded = false;      // a line was put on top of the record (record().line(0))
  bool loop_stopped = false;  // the loop stopped: kill the timer, enable the period edit
  std::u16string message;     // shown when not empty, captioned "提示/Hint"
};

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

  const ExchangeRecord& record() const { return exchange_record; }
  const LineStatistics& statistics() const { return line_statistics; }
  // The newest lines the record keeps in memory (see ExchangeRecord).
  void set_record_limit(size_t lines) { exchange_record.set_limit(lines); }
  // Told of every line as it is recorded, on the thread of the exchange.
  void AddRecordListener(ExchangeRecord::Listener listener) {
    exchange_record.AddListener(std::move(listener));
  }
  bool loop_running() const { return loop.running(); }
  unsigned minimum_period() const { return loop.minimum_period(); }

 protected:
  Console(SerialPort& port, unsigned minimum_period, std::u16string period_too_short,
          LocalClock clock);

  // One exchange; returns the console's result code and fills the outcome's
  // response and record parts.
  using Exchange = std::function<int(ExchangeOutcome&)>;
  ExchangeOutcome SendStep(const Exchange& exchange);
  ExchangeOutcome TickStep(const Exchange& exchange);

  void Record(std::u16string_view command, std::u16string_view reply, ValueKind values,
              ExchangeOutcome& outcome);
  // Counts a written exchange with the port's reply time.
  void CountExchange(LineStatistics::Reply reply);
  // The message for a result other than 1.
  virtual std::u16string_view MessageFor(int result) const = 0;

  SerialPort& port;

 private:
  RepeatLoop loop;
  ExchangeRecord exchange_record;
  LineStatistics line_statistics;
  LocalClock clock;
};

}  // namespace qelmor
