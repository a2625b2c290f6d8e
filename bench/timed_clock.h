// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's sleep, timed: benchmarks of exchanges tell the exchange's own
// work from the waits it must make.

#include <chrono>
#include <memory>

#include "serial/clock.h"

namespace qelmor::bench {

class TimedClock final : public Clock {
 public:
  explicit TimedClock(double& slept_ms) : slept_ms(slept_ms) {}
  void Sleep(int milliseconds) override {
    const auto start = std::chrono::steady_clock::now();
    system->Sleep(milliseconds);
    slept_ms +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  std::unique_ptr<Clock> system = MakeSystemClock();
  double& slept_ms;
};

}  // namespace qelmor::bench
