// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/faults.h"

#include "sim/crc16.h"

namespace qelmor::sim {

// The faults apply in a fixed order: silence, wrong slave, bad CRC, cutting, garbage, delay.
// Cutting comes after the CRC change, so partial can cut away the inverted byte. Garbage comes
// after cutting and is never cut.
std::optional<Reply> ApplyFaults(const Faults& faults, Reply reply, std::mt19937& random) {
  if (faults.silent) return std::nullopt;
  if (faults.wrong_slave && !reply.bytes.empty()) {
    // The CRC is checked before the address changes. A framed reply gets a fresh CRC, so it still
    // passes. Other bytes only have their first byte raised by one, and 0xFF wraps to 0.
    const bool framed = HasValidModbusCrc(reply.bytes.data(), reply.bytes.size());
    ++reply.bytes[0];
    if (framed) {
      reply.bytes.resize(reply.bytes.size() - 2);
      AppendModbusCrc(reply.bytes);
    }
  }
  if (faults.bad_crc && !reply.bytes.empty()) reply.bytes.back() ^= 0xFF;
  if (faults.partial && reply.bytes.size() > *faults.partial) reply.bytes.resize(*faults.partial);
  if (faults.garbage > 0 || faults.garbage_only) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> noise(faults.garbage);
    for (auto& b : noise) b = static_cast<uint8_t>(byte(random));
    if (faults.garbage_only) {
      reply.bytes = std::move(noise);
    } else {
      reply.bytes.insert(reply.bytes.begin(), noise.begin(), noise.end());
    }
  }
  reply.delay += faults.delay;
  return reply;
}

}  // namespace qelmor::sim
