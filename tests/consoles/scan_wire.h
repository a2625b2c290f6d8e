// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A line of scripted Modbus devices on a clock of its own: time passes only
// as the exchange waits, bytes cross at the rate and frame the line is set
// to, and a device answers only on its own setting. Deterministic at any
// load.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "codec/modbus_frame.h"
#include "serial/clock.h"
#include "serial/line_timing.h"
#include "serial/serial_device.h"

namespace qelmor::testing {

using Steady = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

inline Bytes Crc(Bytes frame) {
  const size_t length = frame.size();
  frame.resize(length + 2);
  AppendCrc(frame.data(), static_cast<uint16_t>(length));
  return frame;
}

class WireClock final : public Clock {
 public:
  void Sleep(int milliseconds) override { now += std::chrono::milliseconds(milliseconds); }
  Steady::time_point Now() override { return now; }
  Steady::time_point now{std::chrono::hours(1)};
};

// A device whose input bytes arrive at set times of a WireClock; waiting for
// them moves the clock.
class TimedInput : public SerialDevice {
 public:
  explicit TimedInput(WireClock& clock) : clock(clock) {}

  bool Open(const std::u16string&, OpenError& why) override {
    why = OpenError::kNone;
    return true;
  }
  void Purge() override { incoming.clear(); }
  size_t QueuedBytes() override {
    size_t count = 0;
    for (const auto& [at, byte] : incoming) count += at <= clock.now ? 1 : 0;
    return count;
  }
  size_t Read(uint8_t* data, size_t count) override {
    size_t n = 0;
    while (n < count && !incoming.empty() && incoming.begin()->first <= clock.now) {
      data[n++] = incoming.begin()->second;
      incoming.erase(incoming.begin());
    }
    return n;
  }
  void Close() override {}
  bool WaitForInput(std::chrono::milliseconds timeout) override {
    const auto until = clock.now + timeout;
    if (!incoming.empty() && incoming.begin()->first <= until) {
      clock.now = std::max(clock.now, incoming.begin()->first);
      return true;
    }
    clock.now = until;
    return false;
  }

 protected:
  WireClock& clock;
  std::multimap<Steady::time_point, uint8_t> incoming;
};

struct WireDevice {
  uint8_t id = 1;  // 0: not a Modbus slave, `answer` tells what is its
  LineSettings line;
  // The reply to a request (whole, CRC included), or nothing.
  std::function<std::optional<Bytes>(const Bytes& request)> answer;
  std::chrono::microseconds delay{2000};  // from the request's end to the reply's start
};

class ScanWire final : public TimedInput {
 public:
  explicit ScanWire(WireClock& clock) : TimedInput(clock) {}

  void Configure(const LineSettings& settings) override {
    line = settings;
    ++configures;
  }
  bool Write(const uint8_t* data, size_t count) override {
    if (gone) return false;
    const Bytes request(data, data + count);
    requests.push_back(request);
    // The write returns at once, as on a pseudo-terminal.
    const auto heard = clock.now + WireTime(line, count);
    for (const WireDevice& device : devices) {
      if (!Same(device.line, line) || request.empty() ||
          (device.id != 0 && request[0] != device.id)) {
        continue;
      }
      const std::optional<Bytes> reply = device.answer(request);
      if (!reply) continue;
      auto at = heard + device.delay;
      for (uint8_t byte : *reply) {
        at += WireTime(line, 1);
        incoming.emplace(at, byte);
      }
    }
    if (noise_after) {
      incoming.emplace(heard + *noise_after, 0xFF);
      incoming.emplace(heard + *noise_after + WireTime(line, 1), 0x00);
    }
    return true;
  }
  bool WaitForInput(std::chrono::milliseconds timeout) override {
    ++waits;
    if (on_wait) on_wait();
    if (gone) return false;
    return TimedInput::WaitForInput(timeout);
  }

  static bool Same(const LineSettings& a, const LineSettings& b) {
    return a.baud == b.baud && a.parity == b.parity && a.data_bits == b.data_bits &&
           a.stop_bits == b.stop_bits;
  }

  std::vector<WireDevice> devices;
  std::vector<Bytes> requests;
  LineSettings line;
  int configures = 0;
  int waits = 0;
  bool gone = false;
  // Two bytes of noise this long after every request's end.
  std::optional<std::chrono::microseconds> noise_after;
  std::function<void()> on_wait;
};

}  // namespace qelmor::testing
