#pragma once
// Sleeping goes through this so exchanges can be tested without waiting.

#include <memory>

namespace qelmor {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void Sleep(int milliseconds) = 0;
};

std::unique_ptr<Clock> MakeSystemClock();

}  // namespace qelmor
