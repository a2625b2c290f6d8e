// SPDX-License-Identifier: GPL-3.0-or-later
// The file thread behind a disk that hangs: its queue stays bounded and its
// end does not wait for the disk.
#include "consoles/file_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace qelmor {
namespace {

using std::chrono::milliseconds;

// A write that does not return until the test lets it.
struct Hang {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
  void Enter() {
    std::unique_lock lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait(lock, [this] { return released; });
  }
  bool WaitEntered() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [this] { return entered; });
  }
  void Release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};

TEST(FileWorker, RunsJobsInOrderAndEndsWhenTheyAreDone) {
  auto order = std::make_shared<std::vector<int>>();
  {
    FileWorker worker(2);
    for (int i = 0; i < 50; ++i) worker.Post([order, i] { order->push_back(i); });
    EXPECT_EQ(worker.Stop(JobThread::EndPolicy::DrainFor(std::chrono::seconds(60))), 0u);
    worker.Post([order] { order->push_back(-1); });  // after the end: dropped
  }
  ASSERT_EQ(order->size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ((*order)[static_cast<size_t>(i)], i);
}

TEST(FileWorker, AHungJobBoundsTheQueueAndTheEnd) {
  auto hang = std::make_shared<Hang>();
  auto ran = std::make_shared<std::atomic<int>>(0);
  auto worker = std::make_unique<FileWorker>(3);
  ASSERT_TRUE(worker->TryPost([hang] { hang->Enter(); }));
  ASSERT_TRUE(hang->WaitEntered());
  // Three wait; the fourth finds the queue full. Jobs that must run still go in.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(worker->TryPost([ran] { ++*ran; })) << i;
  EXPECT_FALSE(worker->TryPost([ran] { ++*ran; }));
  worker->Post([ran] { ++*ran; });
  EXPECT_EQ(worker->waiting(), 4u);

  // The end gives up on the disk: the waiting jobs are dropped and counted,
  // the hung one is left to finish on its own.
  EXPECT_EQ(worker->Stop(JobThread::EndPolicy::DrainFor(milliseconds(50))), 4u);
  worker.reset();
  hang->Release();
  EXPECT_EQ(ran->load(), 0);
}

}  // namespace
}  // namespace qelmor
