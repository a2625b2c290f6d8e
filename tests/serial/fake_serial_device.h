// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scripted serial device and a clock that only records, both writing to one
// call log, so a test sees the exact order of purges, writes, sleeps, looks
// at the queue and reads.

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "serial/clock.h"
#include "serial/serial_device.h"
#include "serial/serial_port.h"

namespace qelmor::testing {

using CallLog = std::vector<std::string>;

inline std::string HexBytes(const uint8_t* data, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    char piece[4];
    std::snprintf(piece, sizeof piece, i == 0 ? "%02x" : " %02x", data[i]);
    text += piece;
  }
  return text;
}

class FakeSerialDevice final : public SerialDevice {
 public:
  explicit FakeSerialDevice(CallLog& log) : log(log) {}

  bool Open(const std::u16string& path, OpenError& why) override {
    log.push_back("open " + std::string(path.begin(), path.end()));
    opened_path = path;
    if (path.empty()) {
      why = OpenError::kNotFound;
      return false;
    }
    why = open_error;
    return open_error == OpenError::kNone;
  }
  void Configure(const LineSettings& line) override {
    log.push_back("configure");
    settings = line;
  }
  void Purge() override { log.push_back("purge"); }
  bool Write(const uint8_t* data, size_t count) override {
    log.push_back("write " + HexBytes(data, count));
    return write_ok;
  }
  // Answers from `queued` in turn; the last answer repeats.
  size_t QueuedBytes() override {
    size_t answer = queued.empty() ? 0 : queued.front();
    if (queued.size() > 1) queued.pop_front();
    log.push_back("queued " + std::to_string(answer));
    return answer;
  }
  size_t Read(uint8_t* data, size_t count) override {
    log.push_back("read " + std::to_string(count));
    size_t n = std::min(count, input.size());
    std::copy(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n), data);
    return n;
  }
  void Close() override { log.push_back("close"); }

  OpenError open_error = OpenError::kNone;
  bool write_ok = true;
  std::deque<size_t> queued;
  std::vector<uint8_t> input;

  std::u16string opened_path;
  LineSettings settings;

 private:
  CallLog& log;
};

class FakeClock final : public Clock {
 public:
  explicit FakeClock(CallLog& log) : log(log) {}
  void Sleep(int milliseconds) override { log.push_back("sleep " + std::to_string(milliseconds)); }

 private:
  CallLog& log;
};

// A SerialPort on a fake device and clock that share `log`.
struct FakePort {
  FakePort() {
    auto fake_device = std::make_unique<FakeSerialDevice>(log);
    device = fake_device.get();
    port = std::make_unique<SerialPort>(std::move(fake_device), std::make_unique<FakeClock>(log));
  }
  // The fakes hold a reference to `log`.
  FakePort(const FakePort&) = delete;
  FakePort& operator=(const FakePort&) = delete;

  CallLog log;
  FakeSerialDevice* device = nullptr;
  std::unique_ptr<SerialPort> port;
};

}  // namespace qelmor::testing
