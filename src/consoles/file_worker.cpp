// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/file_worker.h"

namespace qelmor {

// The thread captures its own copy of the shared queue pointer, so a detached thread keeps the
// queue alive after the worker is destroyed.
FileWorker::FileWorker(size_t bound)
    : bound(bound), thread([queue = queue] { Run(queue); }) {}

FileWorker::~FileWorker() {
  Finish(kDefaultEndWait);
}

// Unlike TryPost, this ignores the bound. Once Finish has set stopping, the job is dropped without
// a word.
void FileWorker::Post(std::function<void()> job) {
  {
    std::lock_guard lock(queue->mutex);
    if (queue->stopping) return;
    queue->jobs.push_back(std::move(job));
  }
  queue->wake.notify_one();
}

bool FileWorker::TryPost(std::function<void()> job) {
  {
    std::lock_guard lock(queue->mutex);
    if (queue->stopping || queue->jobs.size() >= bound) return false;
    queue->jobs.push_back(std::move(job));
  }
  queue->wake.notify_one();
  return true;
}

size_t FileWorker::waiting() const {
  std::lock_guard lock(queue->mutex);
  return queue->jobs.size();
}

void FileWorker::set_bound(size_t jobs) {
  std::lock_guard lock(queue->mutex);
  bound = jobs;
}

// Waits up to `wait` for an empty queue with no job running, then sets stopping and takes the jobs
// left. A drained worker is joined; one still busy is detached, so a hung job cannot hold up the
// end. Returns how many queued jobs never ran.
size_t FileWorker::Finish(std::chrono::milliseconds wait) {
  // A second call, or the destructor after an explicit Finish, returns 0 at once, because the
  // thread was already joined or detached.
  if (!thread.joinable()) return 0;
  std::deque<std::function<void()>> dropped;
  bool done = false;
  {
    std::unique_lock lock(queue->mutex);
    done = queue->idle.wait_for(lock, wait,
                                [&] { return queue->jobs.empty() && !queue->running; });
    queue->stopping = true;
    // Destroyed outside the lock: a job's captures may be large.
    dropped.swap(queue->jobs);
  }
  queue->wake.notify_one();
  if (done) {
    thread.join();
  } else {
    thread.detach();
  }
  return dropped.size();
}

// `running` is cleared and `idle` signalled on every turn, so Finish sees an empty queue only
// between jobs. The job runs outside the lock, so Post never waits for it.
void FileWorker::Run(const std::shared_ptr<Queue>& queue) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(queue->mutex);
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
