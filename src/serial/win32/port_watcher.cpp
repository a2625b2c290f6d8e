// SPDX-License-Identifier: GPL-3.0-or-later
// Windows tells of ports coming and going through WM_DEVICECHANGE to a
// window, not through a descriptor: the core's watcher never tells.

#include "serial/port_watcher.h"

namespace qelmor {
namespace {

class SilentPortWatcher final : public PortWatcher {
 public:
  int NotifyDescriptor() const override { return -1; }
  bool TakeChanges() override { return false; }
};

}  // namespace

std::unique_ptr<PortWatcher> MakeSystemPortWatcher() {
  return std::make_unique<SilentPortWatcher>();
}

}  // namespace qelmor
