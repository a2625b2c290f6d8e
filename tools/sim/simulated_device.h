// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A device on the simulated line. The line's thread hands it every request;
// the device answers the ones addressed to it. Every public member is
// thread-safe, so a test may reconfigure a device while the line serves.

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

#include "sim/client_line.h"
#include "sim/faults.h"
#include "sim/framer.h"

namespace qelmor::sim {

class SimulatedDevice {
 public:
  virtual ~SimulatedDevice() = default;

  void set_faults(const Faults& faults);
  Faults faults() const;
  // nullopt switches sequence mode off.
  void set_sequence_mode(std::optional<SequenceMode> mode);
  std::optional<SequenceMode> sequence_mode() const;
  // The sequence number of the last reply sent in sequence mode (0: none yet).
  uint32_t sequence_number() const;
  // The device's own rate and frame, ahead of the line's (see
  // SimulatedLine::set_line); nullopt: the line's.
  void set_line(std::optional<DeviceLine> line);
  std::optional<DeviceLine> line() const;
  // Requests addressed to this device that it answered so far.
  uint64_t replies() const;

  // For the line: the reply to `frame`, faults applied; nullopt for silence.
  std::optional<Reply> Respond(const Frame& frame, std::mt19937& random);

 protected:
  // The device's own answer, called with mutex_ held; nullopt when the main window
  // is not for this device or needs no reply. In sequence mode `sequence` is
  // the number to answer with.
  virtual std::optional<std::vector<uint8_t>> Answer(const Frame& frame,
                                                     std::optional<uint32_t> sequence) = 0;

  mutable std::mutex mutex_;

 private:
  Faults faults_;
  std::optional<DeviceLine> line_;
  std::optional<SequenceMode> sequence_mode_;
  uint32_t sequence_ = 0;
  uint64_t replies_ = 0;
};

}  // namespace qelmor::sim
