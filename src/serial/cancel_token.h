// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cuts the waits of an exchange short: Close (or the end of the program) sets
// it from any thread, and every wait of the exchange running on the worker
// returns at once. It stays set until the port is opened again.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qelmor {

class CancelToken {
 public:
  void Cancel();
  void Reset();
  bool cancelled() const;
  // Waits `milliseconds` (none for 0 or less) unless cancelled first; false
  // when cancelled, before or during the wait.
  bool WaitFor(int milliseconds) const;

 private:
  mutable std::mutex mutex;
  mutable std::condition_variable wake;
  bool is_cancelled = false;
};

}  // namespace qelmor
