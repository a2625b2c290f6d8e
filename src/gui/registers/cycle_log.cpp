// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/registers/cycle_log.h"

#include <atomic>
#include <mutex>

#include "record/exchange_record.h"
#include "consoles/file_worker.h"
#include "consoles/poll_log.h"
#include "record/record_file.h"
#include "gui/common/window_inbox.h"

namespace qelmor::gui {

// Shared by the window, the port's worker (which queues rows) and the file
// thread (which writes them); the worker reaches the file thread only under
// the mutex, so ending the log cannot race a row being queued.
struct CycleLog::State {
  std::vector<Poll> polls;
  RecordWriter writer;  // the file thread's
  std::mutex mutex;
  FileWorker* files = nullptr;  // the log's thread; null once this log has ended
  std::atomic<size_t> dropped{0};
  WindowInbox::Sender send;
  CycleLog* owner = nullptr;  // used only in deliveries, on the window's thread
  bool failed = false;        // the file thread's: a write failed, the rest is not tried
};

CycleLog::CycleLog(WindowInbox& window_inbox)
    : inbox(window_inbox), files(std::make_unique<FileWorker>()) {}

// The file thread's end waits a bounded time for the rows queued.
CycleLog::~CycleLog() {
  Stop();
}

void CycleLog::Start(const QString& path, std::vector<Poll> polls, bool one_based,
                     std::function<void(const QString& problem)> done) {
  Stop();
  state = std::make_shared<State>();
  state->polls = std::move(polls);
  state->files = files.get();
  state->send = inbox.MakeSender();
  state->owner = this;
  files->Post([shared = state, file = path.toStdString(), one_based, send = inbox.MakeSender(),
               done = std::move(done)] {
    const std::string error = OpenPollCsv(shared->writer, file, shared->polls, one_based);
    send([error, done] { done(QString::fromStdString(error)); });
  });
}

void CycleLog::Stop() {
  if (!state) return;
  {
    std::lock_guard lock(state->mutex);
    state->files = nullptr;
  }
  // After the rows already queued; the window does not wait for it.
  files->Post([shared = state] { shared->writer.Close(); });
  state.reset();
}

PollRun::CycleListener CycleLog::Listener() const {
  if (!state) return {};
  return [shared = state](size_t poll, const PollStatus& status) {
    // Stamped when the cycle ended, not when the disk gets to it.
    std::string row =
        PollCsvRow(IsoTime(MakeNoteEntry(LocalNow(), u"")), shared->polls, poll, status);
    std::lock_guard lock(shared->mutex);
    if (!shared->files) return;
    const bool queued = shared->files->TryPost([shared, row = std::move(row)] {
      if (shared->failed || !shared->writer.is_open()) return;
      const std::string error = shared->writer.AppendLine(row);
      if (error.empty()) return;
      shared->failed = true;
      shared->send([shared, error] {
        CycleLog* log = shared->owner;
        if (log->state == shared && log->on_problem) log->on_problem(QString::fromStdString(error));
      });
    });
    if (!queued) ++shared->dropped;
  };
}

size_t CycleLog::Dropped() const {
  return state ? state->dropped.load() : 0;
}

}  // namespace qelmor::gui
