// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sleeping goes through this so exchanges can be tested without waiting.

#include <chrono>
#include <memory>

#include "serial/cancel_token.h"

namespace qelmor {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void Sleep(int milliseconds) = 0;
  // The time on a steady clock; reply times are measured with it.
  virtual std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }
  // Sleep that `cancel` cuts short; false when cancelled. A clock that cannot
  // be woken checks before and after its sleep.
  virtual bool SleepUnlessCancelled(int milliseconds, const CancelToken& cancel) {
    if (cancel.cancelled()) return false;
    Sleep(milliseconds);
    return !cancel.cancelled();
  }
};

std::unique_ptr<Clock> MakeSystemClock();

}  // namespace qelmor
