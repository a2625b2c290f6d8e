// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/repaint_pacer.h"

#include <algorithm>

namespace qelmor {

// Only the first result after a paint gets a wait; `waiting` stays set until Painted, so later
// results return nullopt and are shown by that same paint.
std::optional<std::chrono::milliseconds> RepaintPacer::Arrived(TimePoint now) {
  if (waiting) return std::nullopt;
  waiting = true;
  if (!last_paint) return std::chrono::milliseconds(0);
  const auto since = std::chrono::floor<std::chrono::milliseconds>(now - *last_paint);
  // With an interval of 33 ms, a paint 10 ms ago gives a wait of 23 ms, and one 50 ms ago gives 0.
  // A `now` before the last paint gives at most 33.
  return std::clamp(interval - since, std::chrono::milliseconds(0), interval);
}

void RepaintPacer::Painted(TimePoint now) {
  waiting = false;
  last_paint = now;
}

}  // namespace qelmor
