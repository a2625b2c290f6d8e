// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The register table's CSV log: one row per poll cycle, every value in its
// own column (PollCsvRow). Rows come from the port's worker as the cycles end
// and are written on a file thread of their own; when the disk falls behind,
// rows beyond the queue's bound are dropped and counted.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "consoles/poll.h"
#include "consoles/poll_run.h"

namespace qelmor {
class FileWorker;
}

namespace qelmor::gui {

class WindowInbox;

class CycleLog {
 public:
  explicit CycleLog(WindowInbox& inbox);
  ~CycleLog();
  CycleLog(const CycleLog&) = delete;
  CycleLog& operator=(const CycleLog&) = delete;

  // Opens `path` for appending (a new file starts with the header) for the
  // table `polls`; `done` gets an empty text, or why not. Replaces any log.
  void Start(const QString& path, std::vector<Poll> polls, bool one_based,
             std::function<void(const QString& problem)> done);
  void Stop();
  bool logging() const { return state != nullptr; }
  // For PollRun::SetCycleListener: queues the cycle's row while logging.
  PollRun::CycleListener Listener() const;
  // Rows dropped because the disk fell behind.
  size_t Dropped() const;
  // A row could not be written (the disk full, the file gone): the log
  // writes no more; on the window's thread.
  std::function<void(const QString& problem)> on_problem;

 private:
  struct State;
  WindowInbox& inbox;
  std::unique_ptr<FileWorker> files;
  std::shared_ptr<State> state;
};

}  // namespace qelmor::gui
