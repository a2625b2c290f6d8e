#pragma once
// The repeat loop of a console: started by Continue with a period of at least
// the console's minimum, stopped by Stop or by a failed tick.

#include <string>
#include <string_view>

namespace qelmor {

// The period edit's value in milliseconds: its decimal digits (surrounding
// spaces allowed); an empty or non-numeric text, or one beyond 32 bits,
// reads as 0.
unsigned ReadPeriod(std::u16string_view text);

// A timer takes at most 2^31 - 1 ms; a longer period runs at that.
int TimerInterval(unsigned period);

struct LoopStart {
  bool started = false;  // set the timer to `interval` ms and disable the period edit
  int interval = 0;
  std::u16string message;  // shown when not empty
};

class RepeatLoop {
 public:
  // `too_short` is the message for a period below `minimum_period`.
  RepeatLoop(unsigned minimum_period, std::u16string too_short);

  // Continue: checks the port and the period; a running loop keeps its period.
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
