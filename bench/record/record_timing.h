#pragma once
// Times `add` per call, after `fill` has grown the record to each size, and
// prints the figures and the ratio of the large size to the small one.

#include <chrono>
#include <cstdio>
#include <functional>

namespace qelmor::bench {

struct RecordSizes {
  int small = 1000;
  int large = 200000;
  int measured = 2000;  // lines added and timed at each size
};

// `reset` empties the record, `add` adds one line.
inline void CompareSizes(const char* what, const RecordSizes& sizes,
                         const std::function<void()>& reset, const std::function<void()>& add) {
  double per_line[2];
  const int counts[2] = {sizes.small, sizes.large};
  for (int i = 0; i < 2; ++i) {
    reset();
    for (int n = 0; n < counts[i]; ++n) add();
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < sizes.measured; ++n) add();
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    per_line[i] = spent.count() / sizes.measured;
  }
  std::printf("%s: %.2f us/line at %d lines, %.2f us/line at %d lines, ratio %.2f\n", what,
              per_line[0], counts[0], per_line[1], counts[1], per_line[1] / per_line[0]);
}

}  // namespace qelmor::bench
