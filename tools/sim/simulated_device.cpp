// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/simulated_device.h"

namespace qelmor::sim {

void SimulatedDevice::set_faults(const Faults& faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
}

Faults SimulatedDevice::faults() const {
  std::lock_guard lock(mutex_);
  return faults_;
}

void SimulatedDevice::set_sequence_mode(std::optional<SequenceMode> mode) {
  std::lock_guard lock(mutex_);
  sequence_mode_ = mode;
}

std::optional<SequenceMode> SimulatedDevice::sequence_mode() const {
  std::lock_guard lock(mutex_);
  return sequence_mode_;
}

uint32_t SimulatedDevice::sequence_number() const {
  std::lock_guard lock(mutex_);
  return sequence_;
}

void SimulatedDevice::set_line(std::optional<DeviceLine> line) {
  std::lock_guard lock(mutex_);
  line_ = line;
}

std::optional<DeviceLine> SimulatedDevice::line() const {
  std::lock_guard lock(mutex_);
  return line_;
}

uint64_t SimulatedDevice::replies() const {
  std::lock_guard lock(mutex_);
  return replies_;
}

// Runs wholly under mutex_, the lock Answer is documented to expect, so a test reconfiguring the
// device never races a reply in progress.
std::optional<Reply> SimulatedDevice::Respond(const Frame& frame, std::mt19937& random) {
  std::lock_guard lock(mutex_);
  // A silent device is as good as unplugged: it does not act on requests either.
  if (faults_.silent) return std::nullopt;
  std::optional<uint32_t> sequence;
  // The next number is only offered here; sequence_ moves to it below only if Answer replies. With
  // sequence_ at 4, an answered request gets 5, while a frame for another slave leaves it at 4.
  if (sequence_mode_) sequence = sequence_ + 1;
  auto answer = Answer(frame, sequence);
  if (!answer) return std::nullopt;
  // Counted before any faults are applied.
  ++replies_;
  Reply reply{std::move(*answer), std::chrono::milliseconds(0)};
  if (sequence_mode_) {
    sequence_ = *sequence;
    const auto lo = sequence_mode_->min_delay.count();
    // hi is raised to lo, so min_delay 30 ms with max_delay 10 ms gives a fixed 30 ms delay.
    const auto hi = std::max(lo, sequence_mode_->max_delay.count());
    reply.delay = std::chrono::milliseconds(
        std::uniform_int_distribution<std::chrono::milliseconds::rep>(lo, hi)(random));
  }
  // These are the device's own faults; the line applies its own faults after this.
  return ApplyFaults(faults_, std::move(reply), random);
}

}  // namespace qelmor::sim
