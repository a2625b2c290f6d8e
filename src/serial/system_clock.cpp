// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <thread>

#include "serial/clock.h"

namespace qelmor {
namespace {

class SystemClock final : public Clock {
 public:
  // A zero or negative time does not sleep (a Win32 Sleep would read a
  // negative one as nearly infinite).
  void Sleep(int milliseconds) override {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  bool SleepUnlessCancelled(int milliseconds, const CancelToken& cancel) override {
    return cancel.WaitFor(milliseconds);
  }
};

}  // namespace

std::unique_ptr<Clock> MakeSystemClock() {
  return std::make_unique<SystemClock>();
}

}  // namespace qelmor
