// SPDX-License-Identifier: GPL-3.0-or-later
// bench_poll [--minutes M] [--runs N]: 20 polls of 10 holding registers, due back to
// back (each period shorter than a round of the others), run by the
// scheduler on a simulated line at 115200 8N1 that paces its bytes at the
// wire's rate, as qelmor-cli poll runs them. Printed side by side:
//   - line busy / elapsed, where busy is the physical sum over the exchanges
//     of request + reply wire time + the frame-end silence (3.5 characters,
//     1.75 ms above 19200 baud): the wire, not the scheduler, should be the
//     limit (target >= 0.9);
//   - the same for the polls' requests sent back to back straight through
//     the port's exchange, without the scheduler: what the port and the
//     simulator leave of the wire on this machine, beside which the
//     scheduler's figure is read;
//   - resident memory at minute 1 (at a third of the run when it is shorter
//     than three minutes) and at the end (target <= 1.1).
// M may be a fraction: 0.1 is six seconds (the default); N runs (2 by
// default) one after the other, each on its own.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "codec/utf8.h"
#include "consoles/poll_scheduler.h"
#include "consoles/port_poll_exchange.h"
#include "serial/line_timing.h"
#include "serial/serial_port.h"
#include "sim/simulated_line.h"

namespace {

using namespace qelmor;
using Steady = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int kPolls = 20;
constexpr int kRegisters = 10;
constexpr unsigned kBaud = 115200;

// VmRSS of this process, in kB; 0 when it cannot be read.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// One stretch of the run: its exchanges and their wire time.
struct Stretch {
  Seconds elapsed{0};
  Seconds busy{0};
  long exchanges = 0;
  long good = 0;
  double ratio() const { return elapsed.count() > 0 ? busy / elapsed : 0; }
};

struct Run {
  Stretch first;  // to the first mark
  Stretch whole;
  long rss_first = 0;
  long rss_end = 0;
  int late = 0;
  bool stopped = false;  // the line went
};

// The polls' requests in turn, straight through the exchange, for `length`.
Stretch Direct(SerialPort& port, const std::vector<Poll>& polls, Seconds length,
               std::chrono::microseconds exchange_wire) {
  PortPollExchange exchange(port);
  std::vector<std::vector<uint8_t>> requests;
  for (const Poll& poll : polls) requests.push_back(PollRequest(poll));
  Stretch stretch;
  const auto start = Steady::now();
  while (Steady::now() - start < length) {
    const PollAnswer answer = exchange.Exchange(requests[stretch.exchanges % requests.size()]);
    ++stretch.exchanges;
    stretch.busy += exchange_wire;
    if (answer.line == PollAnswer::Line::kReply) ++stretch.good;
  }
  stretch.elapsed = Steady::now() - start;
  return stretch;
}

// The polls for `length`, the exchanges counted by the wire time each takes.
Run Measure(SerialPort& port, const std::vector<Poll>& polls, Seconds length,
            std::chrono::microseconds exchange_wire) {
  const std::unique_ptr<Clock> clock = MakeSystemClock();
  PortPollExchange exchange(port);
  PollScheduler scheduler(polls, exchange, *clock);
  const Seconds first_mark = std::min(Seconds(60), length / 3);
  Run run;
  scheduler.Start();
  const auto start = Steady::now();
  for (;;) {
    const auto now = Steady::now();
    if (now - start >= length) break;
    if (run.rss_first == 0 && now - start >= first_mark) {
      run.rss_first = ResidentKb();
      run.first = run.whole;
      run.first.elapsed = now - start;
    }
    const PollStep step = scheduler.RunNext();
    if (step.kind == PollStep::Kind::kWaiting) {
      clock->Sleep(static_cast<int>(step.wait.count()));
      continue;
    }
    if (step.kind != PollStep::Kind::kServed) {
      run.stopped = true;
      break;
    }
    ++run.whole.exchanges;
    run.whole.busy += exchange_wire;
    if (step.outcome == PollOutcome::kGood) ++run.whole.good;
  }
  run.whole.elapsed = Steady::now() - start;
  run.rss_end = ResidentKb();
  for (size_t i = 0; i < scheduler.size(); ++i) run.late += scheduler.status(i).late_count;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  double minutes = 0.1;
  int runs = 2;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc) {
      minutes = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: bench_poll [--minutes M] [--runs N]\n");
      return 2;
    }
  }
  if (!(minutes > 0) || runs < 1) {
    std::fprintf(stderr, "bench_poll: --minutes must be above 0, --runs at least 1\n");
    return 2;
  }
  sim::SimulatedLine line;
  if (!line.is_open()) {
    std::fprintf(stderr, "bench_poll: no pseudo-terminal: %s\n", line.error().message().c_str());
    return 1;
  }
  line.set_recording(false);
  line.set_pace(true);
  std::vector<Poll> polls;
  for (int i = 0; i < kPolls; ++i) {
    line.AddModbusDevice(static_cast<uint8_t>(i + 1));
    Poll poll;
    poll.name = u"poll " + FromUtf8(std::to_string(i + 1));
    poll.slave = i + 1;
    poll.function = 3;
    poll.start = 10 * i;
    poll.quantity = kRegisters;
    poll.period_ms = kMinPollPeriodMs;
    polls.push_back(poll);
  }
  if (!line.Start()) return 1;
  SerialPort port;
  port.response_timeout_ms = 100;
  const LineSettings settings = EightNoneOne(kBaud);
  if (!port.OpenPath(FromUtf8(line.device_path()), settings)) {
    std::fprintf(stderr, "bench_poll: cannot open %s\n", line.device_path().c_str());
    return 1;
  }
  // Request: slave, function, address, quantity, CRC. Reply: slave,
  // function, byte count, the registers, CRC.
  const auto exchange_wire =
      WireTime(settings, 8) + WireTime(settings, 5 + 2 * kRegisters) + FrameEndSilence(settings);

  std::printf("%-22s %10s %10s %10s %8s %8s %10s %10s\n", "run", "elapsed", "busy", "exchanges",
              "good", "busy/el", "rss kB", "rss/first");
  double worst_busy = 1e9;
  double worst_memory = 0;
  bool all_good = true;
  for (int r = 1; r <= runs; ++r) {
    const Run run = Measure(port, polls, Seconds(minutes * 60), exchange_wire);
    if (run.stopped) {
      std::fprintf(stderr, "bench_poll: the polls stopped (the line has gone)\n");
      return 1;
    }
    const double memory =
        run.rss_first > 0 ? static_cast<double>(run.rss_end) / static_cast<double>(run.rss_first)
                          : 0;
    for (const auto& [name, stretch, rss] :
         {std::tuple{" to the first mark", run.first, run.rss_first},
          std::tuple{" whole run", run.whole, run.rss_end}}) {
      std::printf(
          "%-22s %9.2fs %9.2fs %10ld %8ld %8.4f %10ld %10.4f\n", (std::to_string(r) + name).c_str(),
          stretch.elapsed.count(), stretch.busy.count(), stretch.exchanges, stretch.good,
          stretch.ratio(), rss,
          run.rss_first > 0 ? static_cast<double>(rss) / static_cast<double>(run.rss_first) : 0);
      worst_busy = std::min(worst_busy, stretch.ratio());
    }
    std::printf("%-22s late marks %d (the line cannot keep up with the periods, by design)\n", "",
                run.late);
    // A stretch as long as the scheduler's first, beside it.
    const Stretch direct = Direct(port, polls, run.first.elapsed, exchange_wire);
    std::printf("%-22s %9.2fs %9.2fs %10ld %8ld %8.4f\n", (std::to_string(r) + " direct").c_str(),
                direct.elapsed.count(), direct.busy.count(), direct.exchanges, direct.good,
                direct.ratio());
    std::printf("%-22s scheduler / direct busy ratio %.4f\n", "",
                direct.ratio() > 0 ? run.whole.ratio() / direct.ratio() : 0);
    worst_memory = std::max(worst_memory, memory);
    all_good = all_good && run.whole.good == run.whole.exchanges;
  }
  port.Close();
  std::printf("bench_poll: line busy / elapsed %.4f (target >= 0.9)\n", worst_busy);
  std::printf("bench_poll: memory end / first mark %.4f (target <= 1.1)\n", worst_memory);
  return all_good ? 0 : 1;
}
