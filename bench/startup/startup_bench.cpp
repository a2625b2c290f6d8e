// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of qelmor against a minimal Qt 6 window built the same way: the
// time from process start to the main window painted, and the resident
// memory at that moment. Both probes run alternately, several times each
// after one warm-up, and the medians are compared as ratios.
//   bench_startup [RUNS]      (default 11; offscreen unless QT_QPA_PLATFORM is set)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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
  double ms = 0;
  double rss_mb = 0;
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
  long long shown = 0;
  long rss_kb = 0;
  const bool reported = std::sscanf(line.c_str(), "%lld %ld", &shown, &rss_kb) == 2;
  if (!reported) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (!reported) return std::nullopt;
  return Sample{static_cast<double>(shown - start) / 1e6, static_cast<double>(rss_kb) / 1024.0};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
  struct Probe {
    const char* name;
    std::string program;
    std::vector<double> ms, mb;
  };
  // The first is the yardstick of the ratios; the second also shows Chinese
  // text, for what the fonts alone cost.
  Probe probes[] = {
      {"minimal window", (here / "bench_startup_minimal").string(), {}, {}},
      {"minimal + text", (here / "bench_startup_minimal_text").string(), {}, {}},
      {"qelmor", (here / "bench_startup_qelmor").string(), {}, {}},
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
      probe.ms.push_back(sample->ms);
      probe.mb.push_back(sample->rss_mb);
    }
  }
  std::filesystem::remove_all(config);

  std::printf("platform %s, %d runs each, medians\n", std::getenv("QT_QPA_PLATFORM"), runs);
  std::printf("%-16s %12s %12s\n", "", "start (ms)", "RSS (MiB)");
  for (const Probe& probe : probes) {
    std::printf("%-16s %12.1f %12.1f\n", probe.name, Median(probe.ms), Median(probe.mb));
  }
  const Probe& base = probes[0];
  const Probe& text = probes[1];
  const Probe& qelmor = probes[2];
  std::printf("ratio time   %.2f (target <= 1.50); against minimal + text %.2f\n",
              Median(qelmor.ms) / Median(base.ms), Median(qelmor.ms) / Median(text.ms));
  std::printf("ratio memory %.2f (target <= 1.30); against minimal + text %.2f\n",
              Median(qelmor.mb) / Median(base.mb), Median(qelmor.mb) / Median(text.mb));
  return 0;
}
