// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hands the newest of a stream of values from one thread to another: a new
// value replaces one not taken yet, so the taker never falls behind and
// memory stays one value, however fast they come.

#include <mutex>
#include <optional>
#include <utility>

namespace qelmor {

template <typename T>
class LatestSlot {
 public:
  // True when the slot was empty: the taker has to be woken (once for any
  // number of puts before it takes).
  bool Put(T value) {
    std::lock_guard lock(mutex);
    const bool was_empty = !slot.has_value();
    slot = std::move(value);
    return was_empty;
  }
  // As Put; a value not taken yet is first handed to `keep(untaken, value)`,
  // which moves into `value` what must not be lost with it.
  template <typename Keep>
  bool Put(T value, Keep keep) {
    std::lock_guard lock(mutex);
    const bool was_empty = !slot.has_value();
    if (slot) keep(*slot, value);
    slot = std::move(value);
    return was_empty;
  }
  std::optional<T> Take() {
    std::lock_guard lock(mutex);
    return std::exchange(slot, std::nullopt);
  }

 private:
  std::mutex mutex;
  std::optional<T> slot;
};

}  // namespace qelmor
