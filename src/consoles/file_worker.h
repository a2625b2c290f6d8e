// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A thread that runs file jobs in order, so that whoever posts them (the
// window's thread) never waits on a disk or a network share. Its queue is
// bounded for jobs that may be dropped (log lines), and its end waits a
// bounded time: a disk that hangs cannot hold the program open.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace qelmor {

class FileWorker {
 public:
  // Jobs waiting at most, for TryPost.
  static constexpr size_t kDefaultBound = 10000;
  // How long the destructor waits for the queued jobs.
  static constexpr std::chrono::milliseconds kDefaultEndWait{3000};

  explicit FileWorker(size_t bound = kDefaultBound);
  // Finish(kDefaultEndWait), unless Finish was called.
  ~FileWorker();
  FileWorker(const FileWorker&) = delete;
  FileWorker& operator=(const FileWorker&) = delete;

  // Queues a job that must run (open, close, save), whatever the queue holds.
  void Post(std::function<void()> job);
  // Queues a job unless `bound` jobs are already waiting; false when it was
  // not queued.
  bool TryPost(std::function<void()> job);
  // Jobs queued and not yet started.
  size_t waiting() const;
  void set_bound(size_t jobs);

  // Runs the queued jobs for at most `wait`, then gives up: the jobs not
  // started are dropped and their count returned; a job that still runs (a
  // write to a hung share) is left to the thread, which ends when it
  // returns. Jobs must therefore own what they use. Posts after Finish are
  // dropped.
  size_t Finish(std::chrono::milliseconds wait);

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable wake;  // a job came, or stop
    std::condition_variable idle;  // the queue ran empty with no job running
    std::deque<std::function<void()>> jobs;
    bool running = false;
    bool stopping = false;
  };
  static void Run(const std::shared_ptr<Queue>& queue);

  size_t bound;  // under the queue's mutex
  std::shared_ptr<Queue> queue = std::make_shared<Queue>();
  std::thread thread;  // last: starts once the members above exist
};

}  // namespace qelmor
