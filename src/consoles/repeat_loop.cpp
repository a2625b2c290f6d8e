// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/repeat_loop.h"

#include <cstdint>

#include "consoles/console_messages.h"

namespace qelmor {

PeriodReading ReadPeriod(std::u16string_view text) {
  PeriodReading reading;
  const size_t first = text.find_first_not_of(u' ');
  // An empty or all-space text gives value 0 with no problem. Only the space character is trimmed,
  // so a tab counts as not a number.
  if (first == std::u16string_view::npos) return reading;
  text = text.substr(first, text.find_last_not_of(u' ') - first + 1);
  uint64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') {
      reading.problem = kPeriodNotANumber;
      return reading;
    }
    // Once too large, further digits only confirm it; the bound keeps
    // `value` far from overflowing.
    if (value <= kMaximumPeriod) value = value * 10 + static_cast<unsigned>(c - u'0');
  }
  // "3000000000" passes the digit check but exceeds 2147483647, so it is refused as too large
  // rather than wrapped.
  if (value > kMaximumPeriod) {
    reading.problem = kPeriodTooLarge;
    return reading;
  }
  reading.value = static_cast<unsigned>(value);
  return reading;
}

RepeatLoop::RepeatLoop(unsigned minimum_period, std::u16string too_short)
    : minimum(minimum_period), too_short_message(std::move(too_short)) {}

LoopStart RepeatLoop::Continue(bool port_open, std::u16string_view period_text) {
  LoopStart start;
  if (!port_open) {
    start.message = kPortNotOpen;
    return start;
  }
  const PeriodReading period = ReadPeriod(period_text);
  if (!period.problem.empty()) {
    start.message = period.problem;
    return start;
  }
  // An empty text reads as 0, so it is refused here whenever the minimum is above 0.
  if (period.value < minimum) {
    start.message = too_short_message;
    return start;
  }
  // A loop already running returns no message and started false, so the caller leaves the timer at
  // its current period.
  if (loop_running) return start;
  loop_running = true;
  start.started = true;
  start.interval = static_cast<int>(period.value);
  return start;
}

bool RepeatLoop::Stop() {
  // Stop is harmless when nothing runs; the caller uses the result to decide whether to kill the
  // timer.
  const bool was_running = loop_running;
  loop_running = false;
  return was_running;
}

}  // namespace qelmor
