// SPDX-License-Identifier: GPL-3.0-or-later
// Ten thousand exchanges of each kind through the console cores, against
// devices that answer every request with its sequence number after a random
// delay inside the exchange's window: every answer is shown for its own
// command, none is lost, and memory grows by the records' own text and
// little more. Waits are scaled down (devices' delays alike) and the
// exchanges run on several lines at once, each line a port and a console of
// its own, so the run takes seconds, not minutes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "codec/frame_text.h"
#include "codec/modbus_frame.h"
#include "consoles/character_console.h"
#include "consoles/modbus_console.h"
#include "fault_support.h"
#include "live_heap.h"

namespace qelmor::testing {
namespace {

using std::chrono::milliseconds;

constexpr int kScale = 2;
constexpr int kLines = 50;
constexpr int kExchanges = 10000;
constexpr size_t kMaxGrowth = 5 * 1024 * 1024;

using Steady = std::chrono::steady_clock;

// Watches the machine while the lines run: a thread that asks for short
// sleeps and notes each time it woke much later. A device's thread held up
// like that answers late through no fault of the code under test, so a
// missed window that overlaps such a stall is excused, and counted; any
// other problem fails the test, and so do excuses beyond a few percent (the
// machine was too busy to judge).
class StallWatch {
 public:
  static constexpr milliseconds kNap{2};
  static constexpr milliseconds kStall{10};

  StallWatch() : thread([this] { Watch(); }) {}
  ~StallWatch() {
    stop = true;
    thread.join();
  }
  StallWatch(const StallWatch&) = delete;
  StallWatch& operator=(const StallWatch&) = delete;

  bool StalledDuring(Steady::time_point from, Steady::time_point to) const {
    std::lock_guard lock(mutex);
    for (const auto& [start, end] : stalls) {
      if (start <= to && end >= from) return true;
    }
    return false;
  }
  size_t count() const {
    std::lock_guard lock(mutex);
    return stalls.size();
  }

 private:
  void Watch() {
    while (!stop) {
      const Steady::time_point start = Steady::now();
      std::this_thread::sleep_for(kNap);
      const Steady::time_point end = Steady::now();
      if (end - start > kNap + kStall) {
        std::lock_guard lock(mutex);
        stalls.emplace_back(start, end);
      }
    }
  }

  mutable std::mutex mutex;
  std::vector<std::pair<Steady::time_point, Steady::time_point>> stalls;
  std::atomic<bool> stop{false};
  std::thread thread;
};

// An exchange that did not show its own answer. The device's count of
// answered requests tells the cases apart: a command it had not answered by
// the end of the exchange, an answer that came too late to be read, and an
// answer shown for the wrong command (after a miss: the late answer to the
// command before).
struct Problem {
  enum class Kind { Undelivered, Lost, Wrong };
  Kind kind;
  bool after_a_miss;
  std::string text;
  // From the start of the exchange before (whose late answer may have
  // arrived in this one) to the end of this one.
  Steady::time_point from, to;
};

// One line with its port, its console core and its problems.
template <typename ConsoleCore>
struct SoakLine {
  SoakLine() : port(MakePort(std::make_unique<ScaledClock>(kScale))), console(*port) {}

  // `before` and `after` are the device's sequence numbers around exchange
  // `n`; `expected` is the text of its answer number `after`.
  void Check(int n, uint32_t before, uint32_t after, const std::u16string& expected,
             const ExchangeOutcome& got, Steady::time_point from) {
    if (got.recorded) ++recorded;
    const bool previous_missed = missed;
    missed = got.response.empty();
    const bool went = got.result && WentOnLine(*got.result);
    if (went && after == before + 1 && got.response == expected) return;
    Problem problem{Problem::Kind::Wrong, previous_missed, {}, from, Steady::now()};
    if (got.response.empty()) {
      problem.kind = after == before ? Problem::Kind::Undelivered : Problem::Kind::Lost;
    }
    std::ostringstream text;
    text << "exchange " << n << ": device answered " << before << ".." << after << ", result "
         << (got.result ? static_cast<int>(*got.result) : -1) << ", shown \""
         << std::string(got.response.begin(), got.response.end()) << "\"";
    problem.text = text.str();
    problems.push_back(std::move(problem));
  }

  sim::SimulatedLine line;
  sim::SimulatedDevice* device = nullptr;
  std::unique_ptr<SerialPort> port;
  ConsoleCore console;
  size_t recorded = 0;
  bool missed = false;  // the last exchange showed no answer
  std::vector<Problem> problems;
};

size_t RecordTextBytes(const ExchangeRecord& record) {
  size_t bytes = 0;
  for (size_t i = 0; i < record.size(); ++i) bytes += record.line(i).size() * sizeof(char16_t);
  return bytes;
}

// Runs kExchanges exchanges, shared out among the lines, on every line at
// once; `exchange(line, n, previous_start)` makes the n-th exchange of a line.
// Then judges the problems and the memory the lines kept beyond their
// records' text.
template <typename Core>
void Soak(std::vector<std::unique_ptr<SoakLine<Core>>>& lines, size_t heap_before,
          const std::function<void(SoakLine<Core>&, int, Steady::time_point)>& exchange) {
  StallWatch watch;
  {
    std::vector<std::thread> threads;
    for (size_t i = 0; i < lines.size(); ++i) {
      const int count = kExchanges / kLines + (static_cast<int>(i) < kExchanges % kLines);
      threads.emplace_back([&exchange, &line = *lines[i], count] {
        Steady::time_point previous = Steady::now();
        for (int n = 1; n <= count; ++n) {
          const Steady::time_point start = Steady::now();
          exchange(line, n, previous);
          previous = start;
        }
      });
    }
    for (auto& t : threads) t.join();
  }
  int excused = 0;
  int failed = 0;
  size_t record_bytes = 0;
  for (auto& l : lines) {
    for (const Problem& problem : l->problems) {
      const bool explained = problem.kind != Problem::Kind::Wrong || problem.after_a_miss;
      if (explained && watch.StalledDuring(problem.from, problem.to)) {
        ++excused;
      } else if (++failed <= 10) {
        ADD_FAILURE() << problem.text;
      }
    }
    EXPECT_EQ(l->console.record().size(), l->recorded);
    record_bytes += RecordTextBytes(l->console.record());
  }
  EXPECT_EQ(failed, 0);
  EXPECT_LE(excused, kExchanges / 20) << "the machine was too busy to judge";
  const size_t heap_after = LiveHeapBytes();
  const size_t growth =
      heap_after > heap_before + record_bytes ? heap_after - heap_before - record_bytes : 0;
  EXPECT_LT(growth, kMaxGrowth) << "records hold " << record_bytes << " bytes of text";
  std::cout << "[ figures  ] " << kExchanges << " exchanges; " << excused
            << " missed their window during one of " << watch.count()
            << " stalls of the machine; records' text " << record_bytes << " bytes; heap grew "
            << heap_after - heap_before << " bytes\n";
}

TEST(Soak, TenThousandCharacterExchanges) {
  std::vector<std::unique_ptr<SoakLine<CharacterConsole>>> lines;
  for (int i = 0; i < kLines; ++i) {
    auto l = std::make_unique<SoakLine<CharacterConsole>>();
    ASSERT_TRUE(l->line.is_open());
    // Answers within the first quarter of the 200 ms wait, scaled: the rest
    // of the window is room for a busy machine's lateness.
    l->device = &l->line.AddCharacterDevice(0x01);
    l->device->set_sequence_mode(sim::SequenceMode{milliseconds(0), milliseconds(50 / kScale)});
    l->line.set_recording(false);
    ASSERT_TRUE(l->line.Start());
    ASSERT_TRUE(OpenOnLine(*l->port, l->line));
    lines.push_back(std::move(l));
  }
  const size_t heap_before = LiveHeapBytes();
  Soak<CharacterConsole>(lines, heap_before, [](SoakLine<CharacterConsole>& l, int n, auto from) {
    const uint32_t before = l.device->sequence_number();
    const ExchangeOutcome outcome = l.console.Send(u"$01M");
    const uint32_t after = l.device->sequence_number();
    l.Check(n, before, after, SequenceReply(u"01", after), outcome, from);
  });
}

TEST(Soak, TenThousandModbusExchanges) {
  std::vector<std::unique_ptr<SoakLine<ModbusConsole>>> lines;
  for (int i = 0; i < kLines; ++i) {
    auto l = std::make_unique<SoakLine<ModbusConsole>>();
    ASSERT_TRUE(l->line.is_open());
    // Answers within the first quarter of the fixed 300 ms wait, scaled.
    l->device = &l->line.AddModbusDevice(1);
    l->device->set_sequence_mode(
        sim::SequenceMode{milliseconds(0), milliseconds(SerialPort::kHexReplyWait / 4 / kScale)});
    l->line.set_recording(false);
    ASSERT_TRUE(l->line.Start());
    ASSERT_TRUE(OpenOnLine(*l->port, l->line));
    lines.push_back(std::move(l));
  }
  const size_t heap_before = LiveHeapBytes();
  Soak<ModbusConsole>(lines, heap_before, [](SoakLine<ModbusConsole>& l, int n, auto from) {
    // Read holding register 0 of slave 1; the answer carries its sequence
    // number in the register.
    const uint32_t before = l.device->sequence_number();
    const ExchangeOutcome outcome = l.console.Send(u"01 03 00 00 00 01 84 0a ", 0);
    const uint32_t after = l.device->sequence_number();
    uint8_t frame[7] = {0x01, 0x03, 0x02, static_cast<uint8_t>(after >> 8),
                        static_cast<uint8_t>(after)};
    AppendCrc(frame, 5);
    l.Check(n, before, after, FrameText(frame, sizeof frame), outcome, from);
  });
}

}  // namespace
}  // namespace qelmor::testing
