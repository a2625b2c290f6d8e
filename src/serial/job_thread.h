// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One thread that runs posted jobs one at a time, in the order they came, so
// that whoever posts them (the window's thread) never waits on a device, a
// disk or a network share. A job hands its result back itself. The thread
// starts with the first job; how its end treats the jobs not started yet is
// the owner's choice (EndPolicy).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace qelmor {

class JobThread {
 public:
  using Job = std::function<void()>;

  // What ending does with the jobs not started yet.
  struct EndPolicy {
    // Drop them at once and wait for the running job: a port's exchanges,
    // whose waits the owner cancels first.
    static constexpr EndPolicy DropPending() { return {}; }
    // Run them for at most `limit`, then drop the rest; a job still running
    // then (a write to a hung share) is left to the thread, which ends when
    // it returns: jobs must own what they use.
    static constexpr EndPolicy DrainFor(std::chrono::milliseconds limit) {
      return {true, limit};
    }

    bool drains = false;
    std::chrono::milliseconds limit{0};
  };

  static constexpr size_t kUnbounded = std::numeric_limits<size_t>::max();

  explicit JobThread(EndPolicy end = EndPolicy::DropPending(), size_t bound = kUnbounded);
  // Stop(), unless the owner stopped it already.
  ~JobThread() { Stop(); }
  JobThread(const JobThread&) = delete;
  JobThread& operator=(const JobThread&) = delete;

  // Queues a job that must run (an exchange, open, close, save), whatever
  // the queue holds. Ignored once stopped.
  void Post(Job job);
  // Queues a job unless `bound` jobs are already waiting (log lines that may
  // be lost); false when it was not queued.
  bool TryPost(Job job);
  // Jobs queued and not yet started.
  size_t waiting() const;
  void set_bound(size_t jobs);

  // Ends the thread as the policy given at construction says, or as `how`
  // says; returns how many jobs were dropped. Posts after it are ignored.
  size_t Stop() { return Stop(end); }
  size_t Stop(EndPolicy how);

 private:
  // Shared with the thread, which may outlive its owner (DrainFor).
  struct Queue {
    std::mutex mutex;
    std::condition_variable wake;  // a job came, or stop
    std::condition_variable idle;  // the queue ran empty with no job running
    std::deque<Job> jobs;
    size_t bound = kUnbounded;
    bool running = false;
    bool stopping = false;
  };
  static void Run(const std::shared_ptr<Queue>& queue);
  // Queues under the lock held by the caller and starts the thread once.
  void Enqueue(Job job);

  const EndPolicy end;
  std::shared_ptr<Queue> queue = std::make_shared<Queue>();
  std::thread thread;  // started by the first job, under the queue's mutex
};

}  // namespace qelmor
