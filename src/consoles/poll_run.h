// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A register table's polls as the window runs them: one step at a time on
// the port's worker, between the consoles' jobs, so a poll never overlaps
// another exchange. Each step hands the table's newest state to the window
// through a slot that keeps only the latest, so a fast poll cannot flood it;
// only the chart's points pile up in it, one for every reply, bounded.
// The port's state is read before each step: a closed port stops the run, a
// device waited for pauses it and its return resumes it.

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "consoles/latest_slot.h"
#include "consoles/poll_scheduler.h"
#include "consoles/row_chart.h"

namespace qelmor {

struct PollTableState {
  std::vector<PollStatus> statuses;  // one a poll, in the table's order
  bool paused = false;               // the device has gone; waits for its return
  bool stopped = false;              // the port closed: the run has ended
  // The charted rows' points of every good reply since the window last took
  // a state, not only the newest.
  std::vector<RowSeries> chart;
};

// For each poll of `after` (the table edited), the place in `before` of the
// poll it continues: the first not yet taken that reads the same registers
// of the same slave at the same period, on or off alike. Its name, its rows
// and how it writes do not matter: they change nothing on the line. None for
// a poll added or edited, which starts its counts afresh.
std::vector<std::optional<size_t>> ContinuedPolls(std::span<const Poll> before,
                                                  std::span<const Poll> after);

// What the driver does after a step.
struct PollRunNext {
  enum class Kind {
    kAgain,    // post the next step at once (behind any job queued meanwhile)
    kAfter,    // post it after `wait`
    kPaused,   // the device is away: try again later
    kStopped,  // the run has ended (the port closed, or Stop)
    kIdle,     // no poll is on
  };
  Kind kind = Kind::kIdle;
  std::chrono::milliseconds wait{0};
  bool device_gone = false;  // this step found the device gone: the window is told
  bool wake = false;         // a new state waits in the slot and nobody has been woken for it
};

// What the worker sees of the port before a step.
struct PollPortState {
  bool open = false;
  bool waiting_for_device = false;
};

class PollRun {
 public:
  PollRun(std::vector<Poll> polls, PollExchange& exchange, Clock& clock);

  // The worker: at most one exchange.
  PollRunNext Step(PollPortState port);
  // The worker: the poll is due now (a value was written to its registers).
  void DueNow(size_t poll);

  // The worker, before the first step: each poll that `earlier` ran
  // unchanged (ContinuedPolls) keeps its counts, lateness and last values.
  void ContinueFrom(const PollRun& earlier);

  // Any thread: no step runs an exchange after this.
  void Stop();
  bool stopped() const { return ended; }

  // The window: the newest state, when one came since the last take.
  std::optional<PollTableState> TakeState() { return slot.Take(); }

  // Told of every cycle, on the worker, right after it (the CSV log wants
  // them all, not only the newest). Set before the first step or on the worker.
  using CycleListener = std::function<void(size_t poll, const PollStatus& status)>;
  void SetCycleListener(CycleListener listener) { on_cycle = std::move(listener); }

  // The rows whose points the states carry (the chart's picks). Set before
  // the first step or on the worker.
  void SetChartRows(const std::vector<PickedRow>& rows) { chart.Repick(polls, rows); }

 private:
  bool Publish(bool paused, bool stopped);

  const std::vector<Poll> polls;  // as the scheduler has them, for the chart's rows and edits
  PollScheduler scheduler;
  Clock& clock;
  RowChart chart;
  bool started = false;
  std::atomic<bool> ended{false};
  LatestSlot<PollTableState> slot;
  CycleListener on_cycle;
};

}  // namespace qelmor
