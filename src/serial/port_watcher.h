// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells when serial ports appear or go (a USB adapter plugged in or pulled),
// so the port list can refresh itself and a pulled port be noticed. Each
// watcher waits on its own thread; whoever listens is told from there.

#include <functional>
#include <memory>

namespace qelmor {

class PortWatcher {
 public:
  // Called on the watcher's thread each time a port may have appeared or
  // gone; it must return quickly (hand the news to its own thread).
  using Notify = std::function<void()>;

  virtual ~PortWatcher() = default;
  // Starts telling `notify`; false when this system gives no notice (the
  // list then refreshes only on request). Called once. The destructor stops
  // the thread: `notify` is not called after it has returned.
  virtual bool Start(Notify notify) = 0;
};

// udev's tty events on Linux, device-change broadcasts on Windows.
std::unique_ptr<PortWatcher> MakeSystemPortWatcher();

}  // namespace qelmor
