#include "consoles/repeat_loop.h"

#include <cstdint>
#include <limits>

#include "consoles/console_messages.h"

namespace qelmor {

unsigned ReadPeriod(std::u16string_view text) {
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return 0;
  text = text.substr(first, text.find_last_not_of(u' ') - first + 1);
  uint64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + static_cast<unsigned>(c - u'0');
    if (value > std::numeric_limits<uint32_t>::max()) return 0;
  }
  return static_cast<unsigned>(value);
}

int TimerInterval(unsigned period) {
  constexpr unsigned kMaximum = static_cast<unsigned>(std::numeric_limits<int>::max());
  return static_cast<int>(period < kMaximum ? period : kMaximum);
}

RepeatLoop::RepeatLoop(unsigned minimum_period, std::u16string too_short)
    : minimum(minimum_period), too_short_message(std::move(too_short)) {}

LoopStart RepeatLoop::Continue(bool port_open, std::u16string_view period_text) {
  LoopStart start;
  if (!port_open) {
    start.message = kPortNotOpen;
    return start;
  }
  const unsigned period = ReadPeriod(period_text);
  if (period < minimum) {
    start.message = too_short_message;
    return start;
  }
  if (loop_running) return start;
  loop_running = true;
  start.started = true;
  start.interval = TimerInterval(period);
  return start;
}

bool RepeatLoop::Stop() {
  const bool was_running = loop_running;
  loop_running = false;
  return was_running;
}

}  // namespace qelmor
