// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The repeat loop of a console: started by Continue with a period of at least
// the console's minimum, stopped by Stop or by a failed tick.

#include <string>
#include <string_view>

namespace qelmor {

// The longest period a timer can run, in milliseconds.
inline constexpr unsigned kMaximumPeriod = 2147483647;

struct PeriodReading {
  unsigned value = 0;  // milliseconds; 0 for an empty text
  // Why the text is no usable period ("not a number", "too large"); empty
  // when it is one. A period below a console's minimum is the loop's to say.
  std::u16string_view problem;
};

// The period edit's value: its decimal digits, surrounding spaces allowed.
// Never wraps or clamps: a text beyond kMaximumPeriod says so.
PeriodReading ReadPeriod(std::u16string_view text);

struct LoopStart {
  bool started = false;  // set the timer to `interval` ms and disable the period edit
  int interval = 0;
  std::u16string message;  // shown when not empty
};

class RepeatLoop {
 public:
  // `too_short` is the message for a period below `minimum_period`.
  RepeatLoop(unsigned minimum_period, std::u16string too_short);

  // Continue: checks the port and the period (a text that is no number or
  // too large, then the minimum); a running loop keeps its period.
  LoopStart Continue(bool port_open, std::u16string_view period_text);
  // True when the loop was running: kill the timer and enable the period edit.
  bool Stop();

  bool running() const { return loop_running; }
  unsigned minimum_period() const { return minimum; }

 private:
  unsigned minimum;
  std::u16string too_short_message;
  bool loop_running = false;
};

}  // namespace qelmor
