// SPDX-License-Identifier: GPL-3.0-or-later
// Hot-plug on Linux: a udev monitor of the tty subsystem, non-blocking.

#include <libudev.h>

#include <cstring>

#include "serial/port_watcher.h"

namespace qelmor {
namespace {

class UdevPortWatcher final : public PortWatcher {
 public:
  UdevPortWatcher() {
    context = udev_new();
    if (context == nullptr) return;
    monitor = udev_monitor_new_from_netlink(context, "udev");
    if (monitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
      Release();
    }
  }
  ~UdevPortWatcher() override { Release(); }
  UdevPortWatcher(const UdevPortWatcher&) = delete;
  UdevPortWatcher& operator=(const UdevPortWatcher&) = delete;

  int NotifyDescriptor() const override {
    return monitor != nullptr ? udev_monitor_get_fd(monitor) : -1;
  }

  bool TakeChanges() override {
    if (monitor == nullptr) return false;
    bool changed = false;
    // The monitor's socket is non-blocking: this ends when nothing is left.
    while (udev_device* device = udev_monitor_receive_device(monitor)) {
      const char* action = udev_device_get_action(device);
      if (action != nullptr &&
          (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0)) {
        changed = true;
      }
      udev_device_unref(device);
    }
    return changed;
  }

 private:
  void Release() {
    if (monitor != nullptr) udev_monitor_unref(monitor);
    if (context != nullptr) udev_unref(context);
    monitor = nullptr;
    context = nullptr;
  }

  struct udev* context = nullptr;
  udev_monitor* monitor = nullptr;
};

}  // namespace

std::unique_ptr<PortWatcher> MakeSystemPortWatcher() {
  return std::make_unique<UdevPortWatcher>();
}

}  // namespace qelmor
