// Ten thousand exchanges of each kind through the console cores, against
// devices that answer every request with its sequence number after a random
// delay inside the exchange's window: every answer is shown for its own
// command, none is lost, and memory grows by the records' own text and
// little more. Waits are scaled down (devices' delays alike) and the
// exchanges run on several lines at once, each line a port and a console of
// its own, so the run takes seconds, not minutes.

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "codec/modbus_frame.h"
#include "consoles/character_console.h"
#include "consoles/modbus_console.h"
#include "fault_support.h"
#include "live_heap.h"

namespace qelmor::testing {
namespace {

using std::chrono::milliseconds;

constexpr int kScale = 5;
constexpr int kLines = 32;
constexpr int kExchanges = 10000;
constexpr size_t kMaxGrowth = 5 * 1024 * 1024;

// Counts what went wrong on one line. The device's own count of answered
// requests tells the cases apart: a command it never answered, an answer
// that came too late to be read, and an answer shown for the wrong command.
struct Tally {
  int undelivered = 0;
  int lost = 0;
  int wrong = 0;
  std::string first_problem;

  // `before` and `after` are the device's sequence numbers around exchange
  // `n`; `expected` is the text of its answer number `after`.
  void Check(int n, uint32_t before, uint32_t after, const std::u16string& expected,
             const ExchangeOutcome& got) {
    if (got.result == 1 && after == before + 1 && got.response == expected) return;
    if (!got.response.empty()) {
      ++wrong;
    } else if (after == before) {
      ++undelivered;
    } else {
      ++lost;
    }
    if (first_problem.empty()) {
      std::ostringstream text;
      text << "exchange " << n << ": device answered " << before << ".." << after << ", result "
           << got.result << ", shown \"" << std::string(got.response.begin(), got.response.end())
           << "\"";
      first_problem = text.str();
    }
  }
};

// One line with its port, its console core and what went wrong on it.
template <typename ConsoleCore>
struct SoakLine {
  SoakLine() : port(MakePort(std::make_unique<ScaledClock>(kScale))), console(*port) {}

  sim::SimulatedLine line;
  sim::SimulatedDevice* device = nullptr;
  std::unique_ptr<CComPort> port;
  ConsoleCore console;
  Tally tally;
};

size_t RecordTextBytes(const ExchangeRecord& record) {
  size_t bytes = 0;
  for (size_t i = 0; i < record.size(); ++i) bytes += record.line(i).size() * sizeof(char16_t);
  return bytes;
}

// Runs kExchanges exchanges, shared out among the lines, on every line at
// once; then checks the tallies and the memory the lines kept beyond their
// records' text.
template <typename Core>
void Soak(std::vector<std::unique_ptr<SoakLine<Core>>>& lines, size_t heap_before,
          const std::function<void(SoakLine<Core>&, int)>& exchange) {
  {
    std::vector<std::thread> threads;
    for (size_t i = 0; i < lines.size(); ++i) {
      const int count = kExchanges / kLines + (static_cast<int>(i) < kExchanges % kLines);
      threads.emplace_back([&exchange, &line = *lines[i], count] {
        for (int n = 1; n <= count; ++n) exchange(line, n);
      });
    }
    for (auto& t : threads) t.join();
  }
  size_t record_lines = 0;
  size_t record_bytes = 0;
  for (auto& l : lines) {
    EXPECT_EQ(l->tally.wrong, 0) << l->tally.first_problem;
    EXPECT_EQ(l->tally.lost, 0) << l->tally.first_problem;
    EXPECT_EQ(l->tally.undelivered, 0) << l->tally.first_problem;
    record_lines += l->console.record().size();
    record_bytes += RecordTextBytes(l->console.record());
  }
  EXPECT_EQ(record_lines, static_cast<size_t>(kExchanges));
  const size_t heap_after = LiveHeapBytes();
  const size_t growth =
      heap_after > heap_before + record_bytes ? heap_after - heap_before - record_bytes : 0;
  EXPECT_LT(growth, kMaxGrowth) << "records hold " << record_bytes << " bytes of text";
  std::cout << "[ figures  ] " << kExchanges << " exchanges; records' text " << record_bytes
            << " bytes; heap grew " << heap_after - heap_before << " bytes\n";
}

TEST(Soak, TenThousandCharacterExchanges) {
  std::vector<std::unique_ptr<SoakLine<CharacterConsole>>> lines;
  for (int i = 0; i < kLines; ++i) {
    auto l = std::make_unique<SoakLine<CharacterConsole>>();
    ASSERT_TRUE(l->line.is_open());
    // Answers within the first half of the 200 ms wait, scaled.
    l->device = &l->line.AddCharacterDevice(0x01);
    l->device->set_sequence_mode(sim::SequenceMode{milliseconds(0), milliseconds(100 / kScale)});
    l->line.set_recording(false);
    ASSERT_TRUE(l->line.Start());
    ASSERT_TRUE(OpenOnLine(*l->port, l->line));
    lines.push_back(std::move(l));
  }
  const size_t heap_before = LiveHeapBytes();
  Soak<CharacterConsole>(lines, heap_before, [](SoakLine<CharacterConsole>& l, int n) {
    const uint32_t before = l.device->sequence_number();
    const ExchangeOutcome outcome = l.console.Send(u"$01M");
    const uint32_t after = l.device->sequence_number();
    l.tally.Check(n, before, after, SequenceReply(u"01", after), outcome);
  });
}

TEST(Soak, TenThousandModbusExchanges) {
  std::vector<std::unique_ptr<SoakLine<ModbusConsole>>> lines;
  for (int i = 0; i < kLines; ++i) {
    auto l = std::make_unique<SoakLine<ModbusConsole>>();
    ASSERT_TRUE(l->line.is_open());
    // Answers within the first half of the fixed 300 ms wait, scaled.
    l->device = &l->line.AddModbusDevice(1);
    l->device->set_sequence_mode(
        sim::SequenceMode{milliseconds(0), milliseconds(CComPort::kHexReplyWait / 2 / kScale)});
    l->line.set_recording(false);
    ASSERT_TRUE(l->line.Start());
    ASSERT_TRUE(OpenOnLine(*l->port, l->line));
    lines.push_back(std::move(l));
  }
  const size_t heap_before = LiveHeapBytes();
  Soak<ModbusConsole>(lines, heap_before, [](SoakLine<ModbusConsole>& l, int n) {
    // Read holding register 0 of slave 1; the answer carries its sequence
    // number in the register.
    const uint32_t before = l.device->sequence_number();
    const ExchangeOutcome outcome = l.console.Send(u"01 03 00 00 00 01 84 0a ", 0);
    const uint32_t after = l.device->sequence_number();
    uint8_t frame[7] = {0x01, 0x03, 0x02, static_cast<uint8_t>(after >> 8),
                        static_cast<uint8_t>(after)};
    AppendCrc(frame, 5);
    l.tally.Check(n, before, after, FrameText(frame, sizeof frame), outcome);
  });
}

}  // namespace
}  // namespace qelmor::testing
