// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// However fast results come, a view repaints at most once per interval: a
// result that comes sooner waits for the rest of the interval, and all that
// came meanwhile are painted as one (the latest).

#include <chrono>
#include <optional>

namespace qelmor {

inline constexpr std::chrono::milliseconds kRepaintInterval{33};  // about 30 a second

class RepaintPacer {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  explicit RepaintPacer(std::chrono::milliseconds interval = kRepaintInterval)
      : interval(interval) {}

  // A result came at `now`: how long to wait before painting it; nullopt
  // when a paint is already waiting, which will show it.
  std::optional<std::chrono::milliseconds> Arrived(TimePoint now);
  // The waiting paint was done at `now`.
  void Painted(TimePoint now);

 private:
  std::chrono::milliseconds interval;
  std::optional<TimePoint> last_paint;
  bool waiting = false;
};

}  // namespace qelmor
