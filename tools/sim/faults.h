// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Misbehaviour on demand, for a device or for the whole line.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace qelmor::sim {

struct Faults {
  // The reply leaves this much later.
  std::chrono::milliseconds delay{0};
  // No reply. On a device: the device ignores requests altogether, as if
  // unplugged. On the line: devices act on requests but their replies are lost.
  bool silent = false;
  // This many random bytes go out before the reply ...
  std::size_t garbage = 0;
  // ... or instead of it.
  bool garbage_only = false;
  // Only the first N bytes of the reply go out.
  std::optional<std::size_t> partial{};
  // The reply names the next slave (a Modbus reply keeps a good CRC): what a
  // client sees when another slave answers.
  bool wrong_slave = false;
  // The last byte of the reply is inverted, so its CRC fails.
  bool bad_crc = false;

  bool operator==(const Faults&) const = default;
};

// Soak testing: a device in this mode answers every request for it with its
// next sequence number (starting at 1) after a random delay in the window.
struct SequenceMode {
  std::chrono::milliseconds min_delay{0};
  std::chrono::milliseconds max_delay{0};

  bool operator==(const SequenceMode&) const = default;
};

// A reply on its way out: the bytes and how long they wait before leaving.
struct Reply {
  std::vector<uint8_t> bytes;
  std::chrono::milliseconds delay{0};
};

// The reply as the faults leave it; nullopt when nothing goes out.
std::optional<Reply> ApplyFaults(const Faults& faults, Reply reply, std::mt19937& random);

}  // namespace qelmor::sim
