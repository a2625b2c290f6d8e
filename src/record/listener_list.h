// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Listeners that can go away: adding one gives a Listening whose end removes
// it. The list and the Listening share only a weak token, so either may end
// first (a window's panes outlive the console they listen to). One thread
// adds, tells and removes.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qelmor {

// Keeps one listener registered while it lives; moved, the new owner keeps it.
class [[nodiscard]] Listening {
 public:
  Listening() = default;
  explicit Listening(std::function<void()> remove) : remove(std::move(remove)) {}
  ~Listening() { Reset(); }
  Listening(Listening&& other) noexcept : remove(std::exchange(other.remove, {})) {}
  Listening& operator=(Listening&& other) noexcept {
    if (this != &other) {
      Reset();
      remove = std::exchange(other.remove, {});
    }
    return *this;
  }
  Listening(const Listening&) = delete;
  Listening& operator=(const Listening&) = delete;

  // Removes the listener now (nothing when it is gone already).
  void Reset() {
    if (auto removing = std::exchange(remove, {})) removing();
  }

 private:
  std::function<void()> remove;
};

template <typename... Args>
class ListenerList {
 public:
  using Listener = std::function<void(Args...)>;

  ListenerList() = default;
  // A copy would share the listeners of the original.
  ListenerList(const ListenerList&) = delete;
  ListenerList& operator=(const ListenerList&) = delete;

  // Not from inside a listener.
  Listening Add(Listener listener) {
    std::erase_if(*registered, [](const Slot& slot) { return !slot.listener; });
    const std::uint64_t id = next_id++;
    registered->push_back({id, std::move(listener)});
    return Listening([token = std::weak_ptr<std::vector<Slot>>(registered), id] {
      const auto alive = token.lock();
      if (!alive) return;
      // Emptied, not erased: a listener may end another's Listening while
      // the list tells them.
      for (Slot& slot : *alive) {
        if (slot.id == id) slot.listener = nullptr;
      }
    });
  }

  void Tell(const Args&... args) const {
    for (size_t i = 0; i < registered->size(); ++i) {
      // A copy: the listener may end its own Listening while it runs.
      const Listener listener = (*registered)[i].listener;
      if (listener) listener(args...);
    }
  }

 private:
  struct Slot {
    std::uint64_t id;
    Listener listener;
  };
  std::shared_ptr<std::vector<Slot>> registered = std::make_shared<std::vector<Slot>>();
  std::uint64_t next_id = 0;
};

}  // namespace qelmor
