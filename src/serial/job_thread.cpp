// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/job_thread.h"

namespace qelmor {

JobThread::JobThread(EndPolicy end, size_t bound) : end(end) { queue->bound = bound; }

void JobThread::Enqueue(Job job) {
  queue->jobs.push_back(std::move(job));
  // The thread holds its own copy of the shared queue, so a thread that Stop detaches keeps the
  // queue alive after the JobThread is gone.
  if (!thread.joinable()) thread = std::thread([queue = queue] { Run(queue); });
}

void JobThread::Post(Job job) {
  {
    std::lock_guard lock(queue->mutex);
    if (queue->stopping) return;
    Enqueue(std::move(job));
  }
  queue->wake.notify_one();
}

bool JobThread::TryPost(Job job) {
  {
    std::lock_guard lock(queue->mutex);
    // Only jobs not yet started count toward the bound; with a bound of 0 every TryPost fails.
    if (queue->stopping || queue->jobs.size() >= queue->bound) return false;
    Enqueue(std::move(job));
  }
  queue->wake.notify_one();
  return true;
}

size_t JobThread::waiting() const {
  std::lock_guard lock(queue->mutex);
  return queue->jobs.size();
}

void JobThread::set_bound(size_t jobs) {
  std::lock_guard lock(queue->mutex);
  queue->bound = jobs;
}

size_t JobThread::Stop(EndPolicy how) {
  std::deque<Job> dropped;
  bool idle = true;
  {
    std::unique_lock lock(queue->mutex);
    // A second Stop, such as the destructor's after an explicit one, returns at once and drops
    // nothing.
    if (queue->stopping) return 0;
    if (how.drains) {
      // False when `limit` passed with jobs left or one still running; the thread is then detached
      // instead of joined.
      idle = queue->idle.wait_for(lock, how.limit,
                                  [&] { return queue->jobs.empty() && !queue->running; });
    }
    queue->stopping = true;
    // Destroyed outside the lock: a job's captures may be large.
    dropped.swap(queue->jobs);
  }
  queue->wake.notify_one();
  // After `stopping` no post starts the thread, so it is read unlocked here.
  if (thread.joinable()) {
    if (how.drains && !idle) {
      thread.detach();
    } else {
      thread.join();
    }
  }
  return dropped.size();
}

void JobThread::Run(const std::shared_ptr<Queue>& queue) {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(queue->mutex);
      // `running` changes only under the lock, so Stop's drain wait counts a job in progress as
      // busy; waiters on `idle` are woken whenever the queue is empty here.
      queue->running = false;
      if (queue->jobs.empty()) queue->idle.notify_all();
      queue->wake.wait(lock, [&] { return queue->stopping || !queue->jobs.empty(); });
      if (queue->stopping) return;
      job = std::move(queue->jobs.front());
      queue->jobs.pop_front();
      queue->running = true;
    }
    job();
  }
}

}  // namespace qelmor
