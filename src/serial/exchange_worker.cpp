// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/exchange_worker.h"

namespace qelmor {

void ExchangeWorker::Post(Job job) {
  {
    // The thread starts under the same lock that checks `stopping`, so a Post racing Stop either
    // returns or starts a thread that Stop then joins.
    std::lock_guard lock(mutex);
    if (stopping) return;
    jobs.push_back(std::move(job));
    if (!thread.joinable()) thread = std::thread([this] { Run(); });
  }
  wake.notify_one();
}

void ExchangeWorker::Stop() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
    jobs.clear();
  }
  wake.notify_one();
  if (thread.joinable()) thread.join();
}

void ExchangeWorker::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex);
      // Stopping is checked before taking a job, so once Stop is called nothing queued is run.
      wake.wait(lock, [this] { return stopping || !jobs.empty(); });
      if (stopping) return;
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    job();
  }
}

}  // namespace qelmor
