// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/cancel_token.h"

namespace qelmor {

void CancelToken::Cancel() {
  {
    std::lock_guard lock(mutex);
    // The flag is set under the lock, so a waiter cannot miss it between checking the flag and
    // sleeping.
    is_cancelled = true;
  }
  wake.notify_all();
}

void CancelToken::Reset() {
  std::lock_guard lock(mutex);
  is_cancelled = false;
}

bool CancelToken::cancelled() const {
  std::lock_guard lock(mutex);
  return is_cancelled;
}

bool CancelToken::WaitFor(int milliseconds) const {
  std::unique_lock lock(mutex);
  // The predicate returns at once when the token is already cancelled, and spurious wakeups do not
  // end the wait early.
  if (milliseconds > 0) {
    wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return is_cancelled; });
  }
  return !is_cancelled;
}

}  // namespace qelmor
