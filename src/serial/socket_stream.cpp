// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/socket_stream.h"

#include <algorithm>

namespace qelmor {

// Whole seconds, truncated: 2500 ms reads "2 s", and anything under 1000 ms reads "0 s".
std::string ConnectTimeoutText(std::chrono::milliseconds timeout) {
  return "连接超时/No answer from the server within " + std::to_string(timeout.count() / 1000) +
         " s";
}

bool WaitInSlices(std::chrono::steady_clock::time_point deadline, const StopCheck& stop,
                  const std::function<bool(std::chrono::steady_clock::time_point)>& wait_until) {
  using Clock = std::chrono::steady_clock;
  for (;;) {
    // Each slice ends at the deadline or 50 ms from now, whichever is sooner, so stop is looked at
    // between slices.
    if (wait_until(std::min(deadline, Clock::now() + kStopCheckSlice))) return true;
    // Stop is asked only after an empty slice. An empty StopCheck never stops. A deadline already
    // past still gets one wait_until call.
    if (Clock::now() >= deadline || (stop && stop())) return false;
  }
}

std::string StoppedText() {
  return "连接已取消/The connection was given up: the port was closed";
}

std::string UnknownHostText(const std::string& host) {
  return "找不到主机/Unknown host: " + host;
}

}  // namespace qelmor
