// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A serial port whose far end answers at once from a function, with no
// sleeping: enough to drive the consoles' exchanges without a device.

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "serial/clock.h"
#include "serial/serial_device.h"
#include "serial/serial_port.h"

namespace qelmor::testing {

struct FakeLine {
  std::vector<std::string> writes;
  // The bytes the far end queues in answer to a write; none by default.
  std::function<std::string(const std::string&)> answer;
  bool fail_writes = false;
  // The device has gone (an adapter pulled): opens and writes fail.
  bool gone = false;
  // What the gone device says of its going (a port server: why it hung up).
  std::string gone_detail;
  int opens = 0;
  std::string input;
};

class FakeDevice : public SerialDevice {
 public:
  explicit FakeDevice(std::shared_ptr<FakeLine> line) : line(std::move(line)) {}
  bool Open(const std::u16string&, OpenError& why) override {
    ++line->opens;
    why = line->gone ? OpenError::kNotFound : OpenError::kNone;
    return !line->gone;
  }
  void Configure(const LineSettings&) override {}
  void Purge() override { line->input.clear(); }
  bool Write(const uint8_t* data, size_t count) override {
    if (line->fail_writes || line->gone) return false;
    line->writes.emplace_back(reinterpret_cast<const char*>(data), count);
    if (line->answer) line->input += line->answer(line->writes.back());
    return true;
  }
  size_t QueuedBytes() override { return line->input.size(); }
  size_t Read(uint8_t* data, size_t count) override {
    count = std::min(count, line->input.size());
    std::memcpy(data, line->input.data(), count);
    line->input.erase(0, count);
    return count;
  }
  void Close() override {}
  bool Gone() override { return line->gone; }
  std::string GoneDetail() const override { return line->gone ? line->gone_detail : ""; }

 private:
  std::shared_ptr<FakeLine> line;
};

class NoSleep : public Clock {
 public:
  void Sleep(int) override {}
};

// An open port on the fake line.
inline std::unique_ptr<SerialPort> OpenFakePort(std::shared_ptr<FakeLine> line) {
  auto port = std::make_unique<SerialPort>(std::make_unique<FakeDevice>(std::move(line)),
                                           std::make_unique<NoSleep>());
  port->ports.ListStandardPorts();
  port->Open(u"COM1", EightNoneOne(14400));
  return port;
}

// 2023-09-14 08:05:09, the time every test record line carries.
inline std::tm FixedTime() {
  std::tm time{};
  time.tm_year = 123;
  time.tm_mon = 8;
  time.tm_mday = 14;
  time.tm_hour = 8;
  time.tm_min = 5;
  time.tm_sec = 9;
  return time;
}

}  // namespace qelmor::testing
