// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pseudo-terminal whose far end is a line of simulated devices. A client
// opens device_path() as if it were a serial port; a background thread reads
// what the client writes, cuts it into requests, hands each to every device
// and writes the replies back. The thread sleeps in poll() when there is
// nothing to do. Every public member is thread-safe.
//
//   SimulatedLine line;
//   auto& module = line.AddCharacterDevice(0x01, "7017");
//   auto& slave = line.AddModbusDevice(1);
//   line.Start();
//   // open line.device_path() ...

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "sim/character_device.h"
#include "sim/client_line.h"
#include "sim/faults.h"
#include "sim/modbus_device.h"
#include "sim/pseudo_terminal.h"

namespace qelmor::sim {

class SimulatedLine {
 public:
  // Opens the pseudo-terminal; serving starts with Start().
  SimulatedLine();
  // Stops serving and closes the pseudo-terminal.
  ~SimulatedLine();
  SimulatedLine(const SimulatedLine&) = delete;
  SimulatedLine& operator=(const SimulatedLine&) = delete;

  // False when the pseudo-terminal could not be opened; error() says why.
  bool is_open() const { return opened_; }
  std::error_code error() const;
  // The slave side, e.g. "/dev/pts/5": what a client opens.
  const std::string& device_path() const { return pty_.slave_path(); }

  // Devices live as long as the line; they may be added while it serves.
  CharacterDevice& AddCharacterDevice(
      uint8_t address, std::string module_name = CharacterDevice::kDefaultModuleName);
  ModbusDevice& AddModbusDevice(uint8_t slave_id);
  // Every device, in the order they were added.
  std::vector<SimulatedDevice*> devices() const;

  // Starts the serving thread. False when the pseudo-terminal is not open (or
  // was hung up) or the thread could not start. Starting twice is harmless.
  bool Start();
  // Stops and joins the thread; requests that arrive meanwhile wait in the
  // pseudo-terminal and are served after the next Start().
  void Stop();
  bool running() const;

  // Faults on every reply of the line, after the device's own faults.
  void set_faults(const Faults& faults);
  Faults faults() const;
  // The line sends random bytes at this rate until StopFlood(). At most
  // kMaxFloodRate bytes a second; bytes the client does not read are not queued
  // without bound.
  static constexpr uint32_t kMaxFloodRate = 1'000'000;
  void StartFlood(uint32_t bytes_per_second);
  void StopFlood();
  bool flooding() const;
  // Replies leave one character at a time at the line's real character time
  // for the rate and frame the client set, and a request is answered only
  // once it would have crossed the line, so timing is that of a real wire.
  void set_pace(bool on);
  bool pace() const;
  // Devices hear only a client whose side of the pseudo-terminal is set to
  // this line (see Hears), unless they have a line of their own; nullopt:
  // every client, whatever it set.
  void set_line(std::optional<DeviceLine> line);
  // Closes the master now: clients see hang-up (POLLHUP, EIO on write) and the
  // device path goes away. The line cannot serve again afterwards.
  void HangUp();
  bool hung_up() const;

  // The record of every byte received from clients since the start or the last
  // ClearReceived(). Recording can be switched off for long runs; the count
  // goes on.
  void set_recording(bool on);
  std::vector<uint8_t> received() const;
  std::size_t received_count() const;
  void ClearReceived();
  // Waits until received_count() reaches `count`; false on time-out. Bytes are
  // counted once the requests they complete have been handed to the devices
  // (frames that end only at a gap of silence are handed over after it).
  bool WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  using Clock = std::chrono::steady_clock;

  void Serve();
  void Wake();
  void Dispatch(const Frame& frame, Clock::time_point now,
                std::multimap<Clock::time_point, std::vector<uint8_t>>& pending,
                std::optional<std::chrono::nanoseconds> character_time);
  std::chrono::milliseconds FrameGap() const;

  PseudoTerminal pty_;
  bool opened_ = false;
  int wake_fd_ = -1;
  std::error_code error_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::unique_ptr<SimulatedDevice>> devices_;
  Faults faults_;
  uint32_t flood_rate_ = 0;
  bool pace_ = false;
  std::optional<DeviceLine> line_;
  bool serving_ = false;  // the thread runs Serve()
  bool stop_requested_ = false;
  bool hang_up_requested_ = false;
  bool hung_up_ = false;
  bool recording_ = true;
  std::vector<uint8_t> received_;
  std::size_t received_count_ = 0;
  std::mt19937 random_;

  std::thread thread_;
};

}  // namespace qelmor::sim
