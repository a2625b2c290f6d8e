// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells when serial ports appear or go (a USB adapter plugged in or pulled),
// so the port list can refresh itself. The window waits on the descriptor
// with its own event loop; nothing here blocks.

#include <memory>

namespace qelmor {

class PortWatcher {
 public:
  virtual ~PortWatcher() = default;
  // Becomes readable when something may have changed; -1 when this system
  // gives no notice (the list then refreshes only on request).
  virtual int NotifyDescriptor() const = 0;
  // Takes what is pending without waiting; true when a port appeared or went.
  virtual bool TakeChanges() = 0;
};

// udev's tty events on Linux; elsewhere a watcher that never tells.
std::unique_ptr<PortWatcher> MakeSystemPortWatcher();

}  // namespace qelmor
