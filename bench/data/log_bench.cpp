// SPDX-License-Identifier: GPL-3.0-or-later
// bench_data_log [ROUNDS]: a character console's exchange on a simulated
// line with its log off, and on (text and CSV, each line appended and
// flushed, the way qelmor-cli logs; and through the file thread, the way the
// window logs). Rounds alternate, so a busy machine slows both alike.
// "own" is the exchange's time outside its waits; the punctual ratio is
// (waits + own with log) / (waits + own without), free of the scheduler's
// lateness in waking a sleeper.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "codec/utf8.h"
#include "consoles/character_console.h"
#include "consoles/file_worker.h"
#include "record/record_file.h"
#include "serial/clock.h"
#include "serial/serial_device.h"
#include "serial/serial_port.h"
#include "sim/simulated_line.h"
#include "timed_clock.h"

namespace {

using Steady = std::chrono::steady_clock;

using qelmor::bench::TimedClock;

enum Mode { kOff, kText, kCsv, kThread, kModes };
const char* const kNames[kModes] = {"log off", "log on, text, flushed per line",
                                    "log on, CSV, flushed per line",
                                    "log on, text, through the file thread"};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 12;
  qelmor::sim::SimulatedLine line;
  if (!line.is_open()) {
    std::fprintf(stderr, "no pseudo-terminal: %s\n", line.error().message().c_str());
    return 1;
  }
  line.AddCharacterDevice(0x01);
  line.set_recording(false);
  if (!line.Start()) return 1;
  double slept_ms = 0;
  qelmor::SerialPort port(qelmor::MakeSystemSerialDevice(), std::make_unique<TimedClock>(slept_ms));
  const std::u16string name =
      u"Simulated line (" + qelmor::FromUtf8(line.device_path().substr(5)) + u")";
  port.ports.AddScannedPort(name);
  if (!port.Open(name, qelmor::EightNoneOne(115200))) {
    std::fprintf(stderr, "cannot open %s\n", line.device_path().c_str());
    return 1;
  }
  port.first_wait_ms = 100;
  port.poll_interval_ms = 5;

  const auto folder =
      std::filesystem::temp_directory_path() / ("qelmor_bench_log_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  qelmor::CharacterConsole console(port);
  Mode mode = kOff;
  qelmor::RecordWriter writers[kModes];
  writers[kText].Open((folder / "loop.txt").string(), qelmor::RecordFileFormat::kText);
  writers[kCsv].Open((folder / "loop.csv").string(), qelmor::RecordFileFormat::kCsv);
  writers[kThread].Open((folder / "thread.txt").string(), qelmor::RecordFileFormat::kText);
  qelmor::FileWorker worker;
  const qelmor::Listening listening =
      console.AddRecordListener([&](const qelmor::RecordEntry& entry) {
        if (mode == kText || mode == kCsv) {
          writers[mode].Append(entry);
        } else if (mode == kThread) {
          worker.Post([&writers, entry] { writers[kThread].Append(entry); });
        }
      });

  double total[kModes] = {}, own[kModes] = {};
  int counted[kModes] = {};
  for (int i = 0; i < 2; ++i) console.Send(u"#01");  // warm-up
  for (int r = 0; r < rounds; ++r) {
    for (int m = 0; m < kModes; ++m) {
      mode = static_cast<Mode>(m);
      slept_ms = 0;
      const auto start = Steady::now();
      const qelmor::ExchangeOutcome outcome = console.Send(u"#01");
      const double ms = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
      if (!outcome.recorded) {
        std::fprintf(stderr, "exchange %d (%s) brought no reply\n", r, kNames[m]);
        return 1;
      }
      total[m] += ms;
      own[m] += ms - slept_ms;
      ++counted[m];
    }
  }
  port.Close();
  // The waits an exchange must make: first wait, then polls until no growth.
  const double waits = total[kOff] / counted[kOff] - own[kOff] / counted[kOff];
  for (int m = 0; m < kModes; ++m) {
    const double mean = total[m] / counted[m];
    const double own_mean = own[m] / counted[m];
    std::printf("%-40s %8.3f ms an exchange, own %7.4f ms", kNames[m], mean, own_mean);
    if (m != kOff) {
      std::printf(", ratio %.4f, punctual ratio %.5f", mean / (total[kOff] / counted[kOff]),
                  (waits + own_mean) / (waits + own[kOff] / counted[kOff]));
    }
    std::printf("\n");
  }
  std::filesystem::remove_all(folder);
  return 0;
}
