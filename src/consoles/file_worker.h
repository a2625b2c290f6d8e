// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A thread that runs file jobs in order, so that whoever posts them (the
// window's thread) never waits on a disk or a network share. Destruction
// runs the jobs still queued, then ends the thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qelmor {

class FileWorker {
 public:
  FileWorker();
  ~FileWorker();
  FileWorker(const FileWorker&) = delete;
  FileWorker& operator=(const FileWorker&) = delete;

  void Post(std::function<void()> job);

 private:
  void Run();

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  bool stopping = false;
  std::thread thread;  // last: starts once the members above exist
};

}  // namespace qelmor
