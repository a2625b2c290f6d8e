// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/module_scan.h"

#include <algorithm>

#include "codec/device_identity.h"
#include "serial/probe_exchange.h"

namespace qelmor {
namespace {

constexpr int kAddresses = 256;

// Gives the value of one ASCII hex digit in either case, and -1 for any other byte, so the reply
// check can turn down an address that is not two hex digits.
int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Builds the probe "$AAM" plus CR, with the address as two uppercase hex digits: 43 (0x2B) gives
// '$', '2', 'B', 'M', CR; the address must lie in 0-255 for both lookups to stay inside kDigits.
std::vector<uint8_t> ProbeOf(int address) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {'$', static_cast<uint8_t>(kDigits[address >> 4]),
          static_cast<uint8_t>(kDigits[address & 15]), 'M', '\r'};
}

}  // namespace

ModuleScanResult ModuleScan::Run(SerialDevice& device, Clock& clock,
                                 const std::function<void(const FoundModule&)>& found,
                                 const std::function<void(size_t, size_t)>& progress,
                                 const StopCheck& stop) {
  ModuleScanResult result;
  // Stops on Cancel() from another thread or on the caller's check; it is also handed to
  // ProbeExchange, so a probe still waiting out its time-out ends too.
  const StopCheck stopped = [this, &stop] { return cancelled || (stop && stop()); };
  // A reply is whole at its CR.
  const ReplyLengthRule to_cr = [](std::span<const uint8_t> got) -> std::optional<size_t> {
    // Marks the reply whole through its first CR: "!01ABC" plus CR gives 7, and nullopt means keep
    // reading.
    const auto cr = std::find(got.begin(), got.end(), '\r');
    if (cr == got.end()) return std::nullopt;
    return static_cast<size_t>(cr - got.begin()) + 1;
  };
  // The count progress reports against: two rates give 512 probes.
  const size_t total = module_plan.bauds.size() * kAddresses;
  size_t done = 0;
  for (uint32_t baud : module_plan.bauds) {
    LineSettings line = module_plan.frame;
    line.baud = baud;
    // The port is set up once per rate; the same settings go with each probe of that rate.
    device.Configure(line);
    for (int address = 0; address < kAddresses; ++address) {
      // Checked before each probe, so a cancel takes effect within one probe; modules already
      // passed to `found` stay reported.
      if (stopped()) {
        result.cancelled = true;
        return result;
      }
      const ProbeAnswer answer = ProbeExchange(device, clock, line, ProbeOf(address),
                                               module_plan.timeout, to_cr, stopped);
      // A failed write or a lost port ends the whole scan, and no later rate is tried.
      if (answer.write_failed || answer.lost) {
        result.port_gone = true;
        return result;
      }
      if (answer.stopped) {
        result.cancelled = true;
        return result;
      }
      // "!AA" and a name, ended by CR; the address is the one the reply
      // names, so a late answer to an earlier probe keeps its own.
      const auto& bytes = answer.bytes;
      // Four bytes at least: '!', two digits and the CR, so an empty name is accepted.
      if (bytes.size() >= 4 && bytes[0] == '!' && bytes.back() == '\r' &&
          HexDigit(bytes[1]) >= 0 && HexDigit(bytes[2]) >= 0) {
        FoundModule module;
        // "!1F" gives 1 * 16 + 15 = 31.
        module.address = static_cast<uint8_t>(HexDigit(bytes[1]) * 16 + HexDigit(bytes[2]));
        module.name = OneLineText(std::string(bytes.begin() + 3, bytes.end() - 1));
        module.baud = baud;
        ++result.found;
        if (found) found(module);
      }
      // Every probe counts, answered or not, so `done` reaches `total` only when the scan runs to
      // its end.
      ++done;
      if (progress) progress(done, total);
    }
  }
  return result;
}

}  // namespace qelmor
