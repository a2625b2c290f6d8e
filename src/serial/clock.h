#pragma once
// Sleeping goes through this so exchanges can be tested without waiting.

#include <chrono>
#include <memory>

namespace qelmor {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void Sleep(int milliseconds) = 0;
  // The time on a steady clock; reply times are measured with it.
  virtual std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }
};

std::unique_ptr<Clock> MakeSystemClock();

}  // namespace qelmor
