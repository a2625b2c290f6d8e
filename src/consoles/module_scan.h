// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The character modules' address search across several baud rates: "$AAM"
// for every address 00-FF at every rate chosen, listing each module that
// answers (its name, address and rate) rather than stopping at the first.
// Each probe waits its wire time, the time-out for the module to start
// answering and, once the reply's CR has come, nothing more.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "serial/clock.h"
#include "serial/serial_device.h"

namespace qelmor {

struct ModulePlan {
  std::vector<uint32_t> bauds;
  LineSettings frame;  // parity, data and stop bits; the rate is each of `bauds`
  std::chrono::milliseconds timeout{100};
};

struct FoundModule {
  std::string name;  // what follows "!AA" in the reply, one line (see OneLineText)
  uint8_t address = 0;  // the address the reply names
  uint32_t baud = 0;
};

struct ModuleScanResult {
  bool cancelled = false;
  bool port_gone = false;
  size_t found = 0;
};

class ModuleScan {
 public:
  explicit ModuleScan(ModulePlan plan) : module_plan(std::move(plan)) {}
  // Probes every address at every rate on `device`; `found` is called for
  // each module as it answers, `progress` after each probe with the probes
  // done. The caller sets the line back.
  ModuleScanResult Run(SerialDevice& device, Clock& clock,
                       const std::function<void(const FoundModule&)>& found,
                       const std::function<void(size_t done, size_t total)>& progress,
                       const StopCheck& stop = {});
  void Cancel() { cancelled = true; }

 private:
  ModulePlan module_plan;
  std::atomic<bool> cancelled{false};
};

}  // namespace qelmor
