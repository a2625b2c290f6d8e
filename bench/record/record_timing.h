// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Times `add` per call once the record holds each size, and prints the
// figures and the ratio of the large size to the small one. Each size is
// measured twice and the faster round kept, so a first round's warm-up
// (caches, fonts, allocator) does not count against either size. Wall time
// and the process's CPU time are both given: on a busy machine the CPU time
// is the steadier figure.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>

namespace qelmor::bench {

struct RecordSizes {
  int small = 1000;
  int large = 200000;
  int measured = 2000;  // lines added and timed at each size
};

// `fill(n)` makes the record hold n lines, `add` adds one more.
inline void CompareSizes(const char* what, const RecordSizes& sizes,
                         const std::function<void(int)>& fill, const std::function<void()>& add) {
  double per_line[2] = {1e300, 1e300};
  double cpu_per_line[2] = {1e300, 1e300};
  const int counts[2] = {sizes.small, sizes.large};
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 2; ++i) {
      fill(counts[i]);
      const auto start = std::chrono::steady_clock::now();
      const std::clock_t cpu_start = std::clock();
      for (int n = 0; n < sizes.measured; ++n) add();
      const double cpu_spent = 1e6 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
      const std::chrono::duration<double, std::micro> spent =
          std::chrono::steady_clock::now() - start;
      per_line[i] = std::min(per_line[i], spent.count() / sizes.measured);
      cpu_per_line[i] = std::min(cpu_per_line[i], cpu_spent / sizes.measured);
    }
  }
  std::printf("%s, wall time: %.2f us/line at %d lines, %.2f us/line at %d lines, ratio %.2f\n",
              what, per_line[0], counts[0], per_line[1], counts[1], per_line[1] / per_line[0]);
  std::printf("%s, CPU time:  %.2f us/line at %d lines, %.2f us/line at %d lines, ratio %.2f\n",
              what, cpu_per_line[0], counts[0], cpu_per_line[1], counts[1],
              cpu_per_line[1] / cpu_per_line[0]);
  std::fflush(stdout);
}

}  // namespace qelmor::bench
