// SPDX-License-Identifier: GPL-3.0-or-later
// Hot-plug on Linux: a udev monitor of the tty subsystem, read on a thread
// of its own that a pipe wakes to stop.

#include <libudev.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "serial/port_watcher.h"

namespace qelmor {
namespace {

class UdevPortWatcher final : public PortWatcher {
 public:
  UdevPortWatcher() = default;
  ~UdevPortWatcher() override {
    if (thread.joinable()) {
      [[maybe_unused]] const ssize_t n = ::write(stop_pipe[1], "x", 1);
      thread.join();
    }
    for (int fd : stop_pipe) {
      if (fd >= 0) ::close(fd);
    }
    if (monitor != nullptr) udev_monitor_unref(monitor);
    if (context != nullptr) udev_unref(context);
  }
  UdevPortWatcher(const UdevPortWatcher&) = delete;
  UdevPortWatcher& operator=(const UdevPortWatcher&) = delete;

  bool Start(Notify notify) override {
    context = udev_new();
    if (context == nullptr) return false;
    monitor = udev_monitor_new_from_netlink(context, "udev");
    if (monitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0 || ::pipe(stop_pipe) != 0) {
      return false;
    }
    thread = std::thread([this, notify = std::move(notify)] { Run(notify); });
    return true;
  }

 private:
  void Run(const Notify& notify) {
    pollfd waits[2] = {{udev_monitor_get_fd(monitor), POLLIN, 0}, {stop_pipe[0], POLLIN, 0}};
    while (true) {
      if (::poll(waits, 2, -1) < 0) continue;  // EINTR
      if (waits[1].revents != 0) return;
      if (TakeChanges()) notify();
    }
  }

  // Takes what is pending without waiting; true when a port appeared or went.
  bool TakeChanges() {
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

  struct udev* context = nullptr;
  udev_monitor* monitor = nullptr;
  int stop_pipe[2] = {-1, -1};
  std::thread thread;
};

}  // namespace

std::unique_ptr<PortWatcher> MakeSystemPortWatcher() {
  return std::make_unique<UdevPortWatcher>();
}

}  // namespace qelmor
