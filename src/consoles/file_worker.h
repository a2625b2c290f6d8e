// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The thread for file jobs: its queue is bounded for jobs that may be lost
// (log lines), and its end drains for a bounded time, so a disk that hangs
// can neither fill the memory nor hold the program open.

#include <chrono>
#include <cstddef>

#include "serial/job_thread.h"

namespace qelmor {

class FileWorker : public JobThread {
 public:
  // Jobs waiting at most, for TryPost.
  static constexpr size_t kDefaultBound = 10000;
  // How long the end waits for the queued jobs.
  static constexpr std::chrono::milliseconds kDefaultEndWait{3000};

  explicit FileWorker(size_t bound = kDefaultBound)
      : JobThread(EndPolicy::DrainFor(kDefaultEndWait), bound) {}
};

}  // namespace qelmor
