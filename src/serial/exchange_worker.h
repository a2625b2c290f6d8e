// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one thread that makes the blocking calls of a port's exchanges, so the
// thread that asks for them never waits on the device. Jobs run one at a
// time in the order they were posted; a job hands its result back itself
// (the window posts it to its own thread).

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qelmor {

class ExchangeWorker {
 public:
  using Job = std::function<void()>;

  ExchangeWorker() = default;
  ~ExchangeWorker() { Stop(); }
  ExchangeWorker(const ExchangeWorker&) = delete;
  ExchangeWorker& operator=(const ExchangeWorker&) = delete;

  // Queues `job`; the thread starts with the first one. Ignored once stopped.
  void Post(Job job);
  // Drops the jobs not started yet and waits for the running one (whose
  // waits the caller has cancelled first).
  void Stop();

 private:
  void Run();

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  bool stopping = false;
  std::thread thread;
};

}  // namespace qelmor
