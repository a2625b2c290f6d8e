// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of qelmor against a minimal Qt 6 window built the same way: the
// time from exec to the main window mapped, to its first paint and to its
// last paint before it falls quiet, the resident memory then, and the CPU
// time of the whole run (which other work on the machine hardly changes). The
// probes run in turn, round after round after one warm-up round, and the
// medians are compared as ratios. Under Xvfb (QT_QPA_PLATFORM=xcb, DISPLAY
// set) "mapped" is the X server's; offscreen it is the first expose.
//   bench_startup [ROUNDS]      (default 10; offscreen unless QT_QPA_PLATFORM is set)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
  double map_ms = 0, paint_ms = 0, last_ms = 0;
  double rss_mb = 0;
  double cpu_ms = 0;  // the whole run's, which the machine's load hardly changes
};

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

std::optional<Sample> RunOnce(const std::string& program) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  setenv("QELMOR_PROBE_FD", std::to_string(fds[1]).c_str(), 1);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

  pid_t child = 0;
  const long long start = MonotonicNs();
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return std::nullopt;
  }

  std::string line;
  pollfd wait_for{fds[0], POLLIN, 0};
  char buffer[128];
  while (line.find('\n') == std::string::npos && poll(&wait_for, 1, 30'000) > 0) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  long long mapped = 0, painted = 0, last = 0;
  long rss_kb = 0;
  const bool reported =
      std::sscanf(line.c_str(), "%lld %lld %lld %ld", &mapped, &painted, &last, &rss_kb) == 4;
  if (!reported) kill(child, SIGKILL);
  int status = 0;
  rusage used{};
  wait4(child, &status, 0, &used);
  if (!reported) return std::nullopt;
  auto ms = [start](long long at) { return static_cast<double>(at - start) / 1e6; };
  auto cpu = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
  return Sample{ms(mapped), ms(painted), ms(last), static_cast<double>(rss_kb) / 1024.0,
                cpu(used.ru_utime) + cpu(used.ru_stime)};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
  struct Probe {
    const char* name;
    std::string program;
    std::vector<double> map, paint, last, mb, cpu;
  };
  // The first is the yardstick of the ratios; the second also shows Chinese
  // text, for what the fonts alone cost.
  Probe probes[] = {
      {"minimal window", (here / "bench_startup_minimal").string(), {}, {}, {}, {}, {}},
      {"minimal + text", (here / "bench_startup_minimal_text").string(), {}, {}, {}, {}, {}},
      {"qelmor", (here / "bench_startup_qelmor").string(), {}, {}, {}, {}, {}},
  };

  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The program writes its look at every start: keep that out of the user's settings.
  char config[] = "/tmp/qelmor-bench-XXXXXX";
  if (mkdtemp(config) == nullptr) return 1;
  setenv("XDG_CONFIG_HOME", config, 1);
  setenv("XDG_RUNTIME_DIR", config, 1);

  for (int i = 0; i <= runs; ++i) {
    for (Probe& probe : probes) {
      const std::optional<Sample> sample = RunOnce(probe.program);
      if (!sample) {
        std::fprintf(stderr, "bench_startup: %s did not report its window\n", probe.name);
        std::filesystem::remove_all(config);
        return 1;
      }
      if (i == 0) continue;  // warm-up: caches filled
      probe.map.push_back(sample->map_ms);
      probe.paint.push_back(sample->paint_ms);
      probe.last.push_back(sample->last_ms);
      probe.mb.push_back(sample->rss_mb);
      probe.cpu.push_back(sample->cpu_ms);
    }
  }
  std::filesystem::remove_all(config);

  std::printf("platform %s, %d rounds, medians\n", std::getenv("QT_QPA_PLATFORM"), runs);
  std::printf("%-16s %12s %12s %12s %12s %12s\n", "", "mapped (ms)", "painted (ms)",
              "last (ms)", "RSS (MiB)", "CPU (ms)");
  for (const Probe& probe : probes) {
    std::printf("%-16s %12.1f %12.1f %12.1f %12.1f %12.1f\n", probe.name, Median(probe.map),
                Median(probe.paint), Median(probe.last), Median(probe.mb), Median(probe.cpu));
  }
  const Probe& base = probes[0];
  const Probe& text = probes[1];
  const Probe& qelmor = probes[2];
  struct Figure {
    const char* label;
    std::vector<double> Probe::*values;
    double target;
  };
  // "ratio time" is the first paint, the figure earlier runs gave.
  for (const Figure& figure : {Figure{"ratio map   ", &Probe::map, 1.30},
                               Figure{"ratio time  ", &Probe::paint, 1.50},
                               Figure{"ratio last  ", &Probe::last, 1.50},
                               Figure{"ratio memory", &Probe::mb, 1.35},
                               Figure{"ratio cpu   ", &Probe::cpu, 0}}) {
    const double own = Median(qelmor.*figure.values);
    std::printf("%s %.2f", figure.label, own / Median(base.*figure.values));
    if (figure.target > 0) std::printf(" (target <= %.2f)", figure.target);
    std::printf("; against minimal + text %.2f\n", own / Median(text.*figure.values));
  }
  return 0;
}
