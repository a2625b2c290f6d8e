// SPDX-License-Identifier: GPL-3.0-or-later
// How the hex exchange times a Modbus reply by the line's rate, on a device
// whose bytes arrive at scripted moments of a virtual clock: the fast read
// waits for a long reply's wire time and for the silence that ends a frame,
// and the fixed wait tells when it cut a reply off.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "codec/frame_text.h"
#include "codec/modbus_frame.h"
#include "serial/clock.h"
#include "serial/line_timing.h"
#include "serial/serial_device.h"
#include "serial/serial_port.h"

namespace qelmor::testing {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using Steady = std::chrono::steady_clock;

// Time that passes only when the exchange waits.
struct VirtualTime {
  Steady::time_point now{};
};

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(VirtualTime& time) : time(time) {}
  void Sleep(int ms) override { time.now += milliseconds(ms); }
  Steady::time_point Now() override { return time.now; }

 private:
  VirtualTime& time;
};

// Bytes that arrive at given times after the request's write.
struct Arrival {
  microseconds at;
  std::vector<uint8_t> bytes;
};

class ScriptedDevice final : public SerialDevice {
 public:
  ScriptedDevice(VirtualTime& time, std::deque<Arrival>& script) : time(time), script(script) {}
  bool Open(const std::u16string&, OpenError& why) override {
    why = OpenError::kNone;
    return true;
  }
  void Configure(const LineSettings&) override {}
  void Purge() override {}
  bool Write(const uint8_t*, size_t) override {
    written_at = time.now;
    return true;
  }
  size_t QueuedBytes() override {
    Arrive();
    return queue.size();
  }
  size_t Read(uint8_t* data, size_t count) override {
    Arrive();
    const size_t n = std::min(count, queue.size());
    for (size_t i = 0; i < n; ++i) {
      data[i] = queue.front();
      queue.pop_front();
    }
    return n;
  }
  void Close() override {}
  bool WaitForInput(milliseconds timeout) override {
    Arrive();
    if (!queue.empty()) return true;
    const Steady::time_point until = time.now + timeout;
    if (!script.empty() && written_at + script.front().at <= until) {
      time.now = std::max(time.now, written_at + script.front().at);
      Arrive();
      return true;
    }
    time.now = until;
    return false;
  }

 private:
  void Arrive() {
    while (!script.empty() && written_at + script.front().at <= time.now) {
      queue.insert(queue.end(), script.front().bytes.begin(), script.front().bytes.end());
      script.pop_front();
    }
  }
  VirtualTime& time;
  std::deque<Arrival>& script;
  std::deque<uint8_t> queue;
  Steady::time_point written_at{};
};

std::vector<uint8_t> WithCrc(std::vector<uint8_t> bytes) {
  const auto len = static_cast<uint16_t>(bytes.size());
  bytes.resize(bytes.size() + 2);
  AppendCrc(bytes.data(), len);
  return bytes;
}

// The reply to a read of `count` holding registers from 0 (register i holds i).
std::vector<uint8_t> ReadReply(int count) {
  std::vector<uint8_t> reply{1, 3, static_cast<uint8_t>(2 * count)};
  for (int i = 0; i < count; ++i) {
    reply.push_back(static_cast<uint8_t>(i >> 8));
    reply.push_back(static_cast<uint8_t>(i));
  }
  return WithCrc(reply);
}

// The bytes of `reply` one by one at the line's character time, the first
// `first` after the write.
std::deque<Arrival> Paced(const std::vector<uint8_t>& reply, const LineSettings& line,
                          microseconds first) {
  std::deque<Arrival> script;
  for (size_t i = 0; i < reply.size(); ++i) {
    script.push_back({first + WireTime(line, i + 1), {reply[i]}});
  }
  return script;
}

LineSettings Rate(unsigned baud) {
  LineSettings line;
  line.baud = baud;
  return line;
}

class ModbusTiming : public ::testing::Test {
 protected:
  // A port at `baud` (8N1) whose device plays `script` after each write.
  void Open(unsigned baud) {
    port = std::make_unique<SerialPort>(std::make_unique<ScriptedDevice>(time, script),
                                        std::make_unique<VirtualClock>(time));
    ASSERT_TRUE(port->OpenPath(u"scripted", EightNoneOne(baud)));
  }
  // Reads `count` registers; the reply as received and how long it took.
  std::u16string Read(int count) {
    std::vector<uint8_t> request = ReadRequestBytes(1, 3, 0, count);
    std::u16string reply;
    const Steady::time_point start = time.now;
    EXPECT_EQ(port->SendHex(FrameText(request.data(), request.size()), reply), HexResult::kWritten);
    took = std::chrono::duration_cast<microseconds>(time.now - start);
    return reply;
  }

  VirtualTime time;
  std::deque<Arrival> script;
  std::unique_ptr<SerialPort> port;
  microseconds took{0};
};

TEST(LineTiming, CharacterTimesFollowTheLineSettings) {
  LineSettings even_two = Rate(9600);
  even_two.parity = Parity::Even;
  even_two.stop_bits = StopBits::Two;
  LineSettings seven = Rate(1200);
  seven.data_bits = 7;
  struct Case {
    LineSettings line;
    int bits;
    microseconds wire_of_255;
    microseconds silence;
  };
  for (const Case& c : {
           Case{Rate(4800), 10, microseconds(531250), microseconds(7292)},
           Case{Rate(2400), 10, microseconds(1062500), microseconds(14584)},
           Case{Rate(9600), 10, microseconds(265625), microseconds(3646)},
           Case{even_two, 12, microseconds(318750), microseconds(4375)},
           Case{seven, 9, microseconds(1912500), microseconds(26250)},
           Case{Rate(19200), 10, microseconds(132813), microseconds(1823)},
           Case{Rate(38400), 10, microseconds(66407), microseconds(1750)},
           Case{Rate(115200), 10, microseconds(22136), microseconds(1750)},
       }) {
    SCOPED_TRACE(c.line.baud);
    EXPECT_EQ(BitsPerCharacter(c.line), c.bits);
    EXPECT_EQ(WireTime(c.line, 255), c.wire_of_255);
    EXPECT_EQ(FrameEndSilence(c.line), c.silence);
  }
}

// Long replies at low rates take longer on the wire than the fixed 300 ms:
// the fast read's bound covers their wire time, so they arrive whole.
TEST_F(ModbusTiming, TheFastReadWaitsForALongReplysWireTime) {
  struct Case {
    unsigned baud;
    int registers;
  };
  for (const Case& c : {Case{4800, 125}, Case{2400, 60}, Case{1200, 25}, Case{300, 10}}) {
    SCOPED_TRACE(c.baud);
    Open(c.baud);
    port->fast_read = true;
    port->response_timeout_ms = 100;
    const std::vector<uint8_t> reply = ReadReply(c.registers);
    const microseconds answer(40000);  // the device's turnaround
    script = Paced(reply, Rate(c.baud), answer);
    ASSERT_GT(answer + WireTime(Rate(c.baud), reply.size()), milliseconds(300));
    EXPECT_EQ(Read(c.registers), FrameText(reply.data(), reply.size()));
    // Ended at the frame-end silence after the last byte.
    EXPECT_LE(took, answer + WireTime(Rate(c.baud), reply.size()) +
                        FrameEndSilence(Rate(c.baud)) + milliseconds(2));
  }
}

// A complete frame is judged only after 3.5 characters of silence: bytes
// within that time belong to it (and make it too long).
TEST_F(ModbusTiming, ACompleteFrameIsJudgedAfterTheFrameEndSilence) {
  struct Case {
    unsigned baud;
    microseconds extra_after;  // from the frame's last byte
    bool extra_taken;
  };
  for (const Case& c : {Case{1200, microseconds(20000), true}, Case{1200, microseconds(40000), false},
                        Case{9600, microseconds(2000), true}, Case{9600, microseconds(20000), false},
                        Case{115200, microseconds(1000), true},
                        Case{115200, microseconds(5000), false}}) {
    SCOPED_TRACE(::testing::Message() << c.baud << " baud, " << c.extra_after.count() << " us");
    Open(c.baud);
    port->fast_read = true;
    const std::vector<uint8_t> reply = ReadReply(1);
    script = Paced(reply, Rate(c.baud), microseconds(5000));
    const microseconds last = script.back().at;
    script.push_back({last + c.extra_after, {0x55}});
    const std::u16string got = Read(1);
    std::vector<uint8_t> want = reply;
    if (c.extra_taken) want.push_back(0x55);
    EXPECT_EQ(got, FrameText(want.data(), want.size()));
    if (!c.extra_taken) {
      EXPECT_LT(took, last + c.extra_after);
    }
  }
}

// Without the fast read the fixed 300 ms stay; a reply they cut off is told
// apart from one the device cut short: one whose wire time and the device's
// time to answer (the response time-out, 100 ms) fit into the wait.
TEST_F(ModbusTiming, TheFixedWaitTellsWhenItCutAReplyOff) {
  struct Case {
    unsigned baud;
    int registers;
    size_t sent;  // bytes of the reply the device sends
    bool cut_short;
  };
  for (const Case& c : {Case{4800, 125, 255, true}, Case{2400, 60, 125, true},
                        Case{1200, 25, 55, true}, Case{9600, 1, 4, false},
                        Case{9600, 60, 50, false}, Case{9600, 2, 9, false}}) {
    SCOPED_TRACE(::testing::Message() << c.baud << " baud, " << c.registers << " registers");
    Open(c.baud);
    std::vector<uint8_t> reply = ReadReply(c.registers);
    reply.resize(c.sent);
    script = Paced(reply, Rate(c.baud), microseconds(20000));
    const std::u16string got = Read(c.registers);
    EXPECT_EQ(took, milliseconds(SerialPort::kHexReplyWait));
    EXPECT_EQ(port->last_reply_cut_short(), c.cut_short);
    // The next exchange starts afresh.
    script.clear();
    Read(1);
    EXPECT_FALSE(port->last_reply_cut_short());
  }
}

}  // namespace
}  // namespace qelmor::testing
