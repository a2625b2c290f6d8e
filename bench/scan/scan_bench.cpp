// SPDX-License-Identifier: GPL-3.0-or-later
// bench_scan [ROUNDS]: a slave scan of ids 1-247 at one setting with a 20 ms
// response time-out over a paced simulated line, its elapsed time against the
// physical sum of (request wire time + time-out + 3.5 characters) over all
// probes. One device answers (id 100), so a found device's path runs too;
// its identity is not asked, which would add requests outside the sum.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codec/utf8.h"
#include "consoles/slave_scan.h"
#include "serial/serial_port.h"
#include "sim/simulated_line.h"

namespace {

using namespace qelmor;
using Steady = std::chrono::steady_clock;

struct Setting {
  uint32_t baud;
  const char* format;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  sim::SimulatedLine line;
  if (!line.is_open()) {
    std::fprintf(stderr, "bench_scan: no pseudo-terminal: %s\n", line.error().message().c_str());
    return 1;
  }
  line.set_recording(false);
  line.set_pace(true);
  line.AddModbusDevice(100);
  if (!line.Start()) return 1;
  SerialPort port;
  if (!port.OpenPath(FromUtf8(line.device_path()), qelmor::EightNoneOne(9600))) {
    std::fprintf(stderr, "bench_scan: cannot open %s\n", line.device_path().c_str());
    return 1;
  }
  std::printf("%-24s %10s %10s %8s %6s\n", "setting", "elapsed", "wire sum", "ratio", "found");
  double worst = 0;
  for (const Setting setting : {Setting{9600, "8N1"}, Setting{19200, "8E1"},
                                Setting{115200, "8N1"}}) {
    for (int round = 0; round < rounds; ++round) {
      ScanPlan plan;
      ParseIdList("1-247", plan.ids);
      plan.bauds = {setting.baud};
      ParseFormatList(setting.format, plan.formats);
      plan.timeout = std::chrono::milliseconds(20);
      plan.identify = false;
      SlaveScan scan(plan);
      ScanResult result;
      const auto start = Steady::now();
      port.RunOnDevice([&](SerialDevice& device, Clock& clock, const StopCheck& stop) {
        result = scan.Run(device, clock, {}, stop);
      });
      const std::chrono::duration<double, std::milli> elapsed = Steady::now() - start;
      const std::chrono::duration<double, std::milli> wire = ScanWireBudget(plan);
      const double ratio = elapsed / wire;
      worst = std::max(worst, ratio);
      const std::string name = std::to_string(setting.baud) + " " + setting.format + " round " +
                               std::to_string(round + 1);
      std::printf("%-24s %8.1fms %8.1fms %8.4f %6zu\n", name.c_str(), elapsed.count(),
                  wire.count(), ratio, result.found);
    }
  }
  std::printf("bench_scan: worst elapsed / wire sum %.4f (target <= 1.1)\n", worst);
  port.Close();
  return 0;
}
