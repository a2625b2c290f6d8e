// SPDX-License-Identifier: GPL-3.0-or-later
// The $AAM search across baud rates over scripted modules on a clock of its
// own: every module on its own rate listed with its name, the address its
// reply names, a probe ending at the reply's CR, and a cancel.

#include "consoles/module_scan.h"

#include <gtest/gtest.h>

#include "scan_wire.h"

namespace qelmor::testing {
namespace {

// A module at `address` answering "!AA" + name.
WireDevice Module(std::string address, std::string name, uint32_t baud) {
  WireDevice device;
  device.id = 0;
  device.line.baud = baud;
  device.answer = [address, name](const Bytes& request) -> std::optional<Bytes> {
    if (request != Bytes{'$', uint8_t(address[0]), uint8_t(address[1]), 'M', '\r'}) {
      return std::nullopt;
    }
    const std::string reply = "!" + address + name + "\r";
    return Bytes(reply.begin(), reply.end());
  };
  return device;
}

TEST(ModuleScan, ListsEveryModuleOnItsRate) {
  WireClock clock;
  ScanWire wire(clock);
  wire.devices = {Module("01", "7017", 9600), Module("0A", "7060", 19200),
                  Module("FF", "70\x01", 9600)};
  // A module that names another address: a late answer keeps its own.
  WireDevice late = Module("20", "7017", 9600);
  late.answer = [](const Bytes& request) -> std::optional<Bytes> {
    if (request[1] != '2' || request[2] != '1') return std::nullopt;
    return Bytes{'!', '2', '0', '7', '0', '1', '7', '\r'};
  };
  wire.devices.push_back(late);
  ModulePlan plan;
  plan.bauds = {9600, 19200};
  plan.timeout = std::chrono::milliseconds(20);
  ModuleScan scan(plan);
  std::vector<FoundModule> found;
  size_t last_done = 0;
  const auto start = clock.now;
  const ModuleScanResult result = scan.Run(
      wire, clock, [&](const FoundModule& module) { found.push_back(module); },
      [&](size_t done, size_t total) {
        EXPECT_EQ(done, last_done + 1);
        EXPECT_EQ(total, 512u);
        last_done = done;
      });
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(last_done, 512u);
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].address, 0x01);
  EXPECT_EQ(found[0].name, "7017");
  EXPECT_EQ(found[0].baud, 9600u);
  EXPECT_EQ(found[1].address, 0x20);
  EXPECT_EQ(found[2].address, 0xFF);
  EXPECT_EQ(found[2].name, "70\\x01");
  EXPECT_EQ(found[3].address, 0x0A);
  EXPECT_EQ(found[3].baud, 19200u);
  // Silent addresses take the wire, the time-out and the silence, no more.
  const auto took = clock.now - start;
  EXPECT_LT(took, std::chrono::milliseconds(512 * 30));
}

TEST(ModuleScan, CancelAndAPulledAdapterEndIt) {
  WireClock clock;
  ScanWire wire(clock);
  ModulePlan plan;
  plan.bauds = {9600};
  ModuleScan scan(plan);
  size_t probes = 0;
  wire.on_wait = [&] {
    if (wire.waits == 30) scan.Cancel();
  };
  EXPECT_TRUE(scan.Run(wire, clock, {}, [&](size_t done, size_t) { probes = done; }).cancelled);
  EXPECT_LT(probes, 10u);
  wire.on_wait = nullptr;
  wire.gone = true;
  ModuleScan again(plan);
  EXPECT_TRUE(again.Run(wire, clock, {}, {}).port_gone);
}

}  // namespace
}  // namespace qelmor::testing
