// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The slave scan: every slave id of a plan at every rate and frame gets the
// probe (a read of one register); any well-formed reply, an exception
// included, is a device, which is then asked who it is. A gateway's
// exceptions (path unavailable, target did not answer) say there is none.
// On a Modbus TCP server only the unit ids are probed. Each probe waits
// only what the wire needs (see ProbeExchange). Runs on the thread that
// calls Run; Cancel from any other.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "codec/device_identity.h"
#include "codec/modbus_reply.h"
#include "consoles/scan_plan.h"
#include "serial/clock.h"
#include "serial/serial_device.h"

namespace qelmor {

struct FoundDevice {
  uint8_t id = 0;
  uint32_t baud = 0;
  ScanFormat format;
  ReplyCheck reply;  // Good, or Exception with its code
  std::chrono::microseconds reply_time{0};
  std::optional<DeviceIdObjects> device_id;         // 43/14, when answered
  std::optional<std::vector<uint8_t>> server_id;    // 17, when 43/14 was not
};

// "vendor; product; version" or "server id: 0a ff 41" (one line; empty when
// the device said nothing of itself).
std::string IdentityText(const FoundDevice& device);

struct ScanProgress {
  size_t done = 0;
  size_t total = 0;
  std::chrono::milliseconds left{0};  // estimated
  uint32_t baud = 0;                  // the setting being probed
  ScanFormat format;
};

enum class ScanEnd { kFinished, kCancelled, kWriteFailed, kDeviceLost };

struct ScanResult {
  ScanEnd end = ScanEnd::kFinished;
  size_t found = 0;
  size_t probes = 0;  // probes sent
};

struct ScanListener {
  std::function<void(const FoundDevice&)> found;
  std::function<void(const ScanProgress&)> progress;
};

class SlaveScan {
 public:
  explicit SlaveScan(ScanPlan plan);

  // Probes the whole plan on `device`, which is set to each rate and frame
  // in turn (the caller sets it back). Listeners are called on this thread.
  // `stop` (may be empty) is asked as often as Cancel.
  ScanResult Run(SerialDevice& device, Clock& clock, const ScanListener& listener,
                 const StopCheck& stop = {});
  // Any thread; the running probe ends within a few milliseconds.
  void Cancel() { cancelled = true; }
  const ScanPlan& plan() const { return scan_plan; }

 private:
  ScanPlan scan_plan;
  std::atomic<bool> cancelled{false};
};

// What the scan takes on the wire when nothing answers, for the estimate
// before it starts.
std::chrono::microseconds ScanWireBudget(const ScanPlan& plan);

}  // namespace qelmor
