// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a register table's polls on the port's worker, one step a job, so the
// consoles' jobs queue between them and nothing overlaps on the line. The
// worker hands the newest state back through the run's slot; the window takes
// it at most about 30 times a second (RepaintPacer), however fast polls run.

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "consoles/poll_run.h"
#include "consoles/repaint_pacer.h"
#include "gui/common/window_inbox.h"

namespace qelmor {
class PortSession;
}

namespace qelmor::gui {

class PollDriver : public QObject {
 public:
  PollDriver(PortSession& session, QObject* parent);
  ~PollDriver() override;

  // Replaces any run by one of `polls`, starting on the worker now.
  void Start(std::vector<Poll> polls);
  // Replaces the run (the table edited): the polls that did not change keep
  // their counts, lateness and last values (ContinuedPolls).
  void Continue(std::vector<Poll> polls);
  void Stop();
  bool running() const { return current != nullptr; }
  // The poll runs again at once (after a write to its registers).
  void DueNow(size_t poll);
  // Told of every cycle on the worker (the CSV log); kept for the runs to come.
  void SetCycleListener(PollRun::CycleListener listener);
  // The rows whose every reply's point the states carry (the chart's picks);
  // kept for the runs to come.
  void SetChartRows(std::vector<PickedRow> rows);

  // The newest state, paced; on the window's thread.
  std::function<void(const PollTableState&)> on_state;
  // A poll's exchange found the device gone.
  std::function<void()> on_device_gone;
  // The run ended by itself: the port closed.
  std::function<void()> on_ended;

  // How often a paused or waiting run looks at the port (closed, the device back).
  static constexpr int kPausedCheckMs = 250;

 private:
  struct Run;
  // A new run of `polls`, going on from `earlier` when there is one.
  void Begin(std::vector<Poll> polls, std::shared_ptr<Run> earlier);
  static void PostStep(const std::shared_ptr<Run>& run);
  void Wake(const std::shared_ptr<Run>& run);
  void Paint();

  PortSession& session;
  WindowInbox* inbox;
  std::shared_ptr<Run> current;
  PollRun::CycleListener cycle_listener;
  std::vector<PickedRow> chart_rows;
  QTimer step_timer;   // the next poll is due
  QTimer paint_timer;  // the paced repaint
  RepaintPacer pacer;
};

}  // namespace qelmor::gui
