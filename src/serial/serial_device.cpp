// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serial_device.h"

#include <thread>

namespace qelmor {

// Checks the queue before the deadline, so a zero timeout still looks once and returns true if
// input is already waiting.
bool SerialDevice::WaitForInput(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (QueuedBytes() > 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Input that arrives mid-sleep is seen up to about a millisecond late.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace qelmor
