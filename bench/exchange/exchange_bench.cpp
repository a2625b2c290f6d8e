// SPDX-License-Identifier: GPL-3.0-or-later
// bench_exchange [ROUNDS]: how much longer than its own waits an exchange
// takes. A character exchange must wait first_wait_ms + poll_interval_ms x (polls + 1), the last
// look being the one that sees no growth; a hex-frame exchange 300 ms. Every
// other cost (purge, write, looks at the queue, read) shows as the ratio's
// excess over 1. The devices of a simulated line answer at once.
// "own ms" is the time outside the sleeps: the exchange's own work, without
// the scheduler's lateness in waking the sleeper on a busy machine; "own
// ratio" is the ratio with punctual sleeps, (waits + own) / waits.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "codec/utf8.h"
#include "serial/clock.h"
#include "serial/serial_port.h"
#include "sim/simulated_line.h"
#include "timed_clock.h"

namespace {

using qelmor::SerialPort;
using Steady = std::chrono::steady_clock;

using qelmor::bench::TimedClock;

double slept_ms = 0;

struct Outcome {
  bool ok = false;
  double waits_ms = 0;  // what the exchange had to wait
};

void Measure(const char* name, int rounds, const std::function<Outcome()>& exchange) {
  for (int i = 0; i < 2; ++i) exchange();  // warm-up
  double taken = 0;
  double waits = 0;
  double worst = 0;
  slept_ms = 0;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Steady::now();
    const Outcome outcome = exchange();
    const double ms = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
    if (!outcome.ok) {
      std::printf("%-34s failed\n", name);
      return;
    }
    taken += ms;
    waits += outcome.waits_ms;
    worst = std::max(worst, ms / outcome.waits_ms);
  }
  const double own = taken - slept_ms;
  std::printf("%-34s %6d %9.2f %9.2f %8.4f %8.4f %8.3f %9.5f\n", name, rounds, taken / rounds,
              waits / rounds, taken / waits, worst, own / rounds, (waits + own) / waits);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

  qelmor::sim::SimulatedLine line;
  if (!line.is_open()) {
    std::fprintf(stderr, "no pseudo-terminal: %s\n", line.error().message().c_str());
    return 1;
  }
  line.AddCharacterDevice(0x01);
  line.AddModbusDevice(1);
  line.set_recording(false);
  if (!line.Start()) return 1;

  SerialPort port(qelmor::MakeSystemSerialDevice(), std::make_unique<TimedClock>(slept_ms));
  const std::u16string name =
      u"Simulated line (" + qelmor::FromUtf8(line.device_path().substr(5)) + u")";
  port.ports.AddScannedPort(name);
  if (!port.Open(name, qelmor::EightNoneOne(115200))) {  // 115200 8N1
    std::fprintf(stderr, "cannot open %s\n", line.device_path().c_str());
    return 1;
  }
  int polls = 0;
  port.show_poll_count = true;
  port.set_poll_notifier([&](int n) { polls = n; });

  const auto text = [&](const std::u16string& command, int first_wait_ms, int poll_interval_ms,
                        qelmor::TextResult expected) {
    return [&, command, first_wait_ms, poll_interval_ms, expected] {
      port.first_wait_ms = first_wait_ms;
      port.poll_interval_ms = poll_interval_ms;
      polls = 0;
      std::u16string reply;
      const qelmor::TextResult result = port.SendText(command, reply);
      return Outcome{result == expected,
                     double(first_wait_ms) + double(poll_interval_ms) * (polls + 1)};
    };
  };
  const auto hex = [&](const std::u16string& frame) {
    return [&, frame] {
      std::u16string reply;
      const bool ok = port.SendHex(frame, reply) == qelmor::HexResult::kWritten && !reply.empty();
      return Outcome{ok, double(SerialPort::kHexReplyWait)};
    };
  };

  std::printf("%-34s %6s %9s %9s %8s %8s %8s %9s\n", "exchange", "rounds", "mean ms", "waits ms",
              "ratio", "worst", "own ms", "own ratio");
  Measure("SendText reply, 200/18 (default)", rounds, text(u"$01M", 200, 18, qelmor::TextResult::kReply));
  Measure("SendText reply, 100/5", rounds, text(u"#01", 100, 5, qelmor::TextResult::kReply));
  Measure("SendText silence, 200/18", rounds, text(u"$02M", 200, 18, qelmor::TextResult::kNothingReceived));
  Measure("SendHex reply, 300", rounds, hex(u"01 03 00 00 00 0a c5 cd "));
  port.Close();
  return 0;
}
