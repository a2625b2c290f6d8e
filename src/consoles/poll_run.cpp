// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/poll_run.h"

namespace qelmor {

PollRun::PollRun(std::vector<Poll> polls, PollExchange& exchange, Clock& clock)
    : polls(std::move(polls)), scheduler(this->polls, exchange, clock), clock(clock) {}

std::vector<std::optional<size_t>> ContinuedPolls(std::span<const Poll> before,
                                                  std::span<const Poll> after) {
  // Compares only what goes on the line and when; names, rows and write settings are left out.
  const auto same_reads = [](const Poll& a, const Poll& b) {
    return a.slave == b.slave && a.function == b.function && a.start == b.start &&
           a.quantity == b.quantity && a.period_ms == b.period_ms && a.enabled == b.enabled;
  };
  std::vector<bool> taken(before.size(), false);
  std::vector<std::optional<size_t>> continued(after.size());
  // Greedy, in table order: `taken` stops two edited polls from continuing the same earlier one.
  // With two alike polls before and after, the first takes 0 and the second takes 1.
  for (size_t i = 0; i < after.size(); ++i) {
    for (size_t j = 0; j < before.size(); ++j) {
      if (taken[j] || !same_reads(before[j], after[i])) continue;
      taken[j] = true;
      continued[i] = j;
      break;
    }
  }
  return continued;
}

void PollRun::ContinueFrom(const PollRun& earlier) {
  const std::vector<std::optional<size_t>> continued = ContinuedPolls(earlier.polls, polls);
  for (size_t i = 0; i < continued.size(); ++i) {
    // Copies the earlier poll's status into its new place.
    if (continued[i]) scheduler.KeepStatus(i, earlier.scheduler.status(*continued[i]));
  }
}

void PollRun::Stop() {
  ended = true;
  scheduler.Stop();
}

bool PollRun::Publish(bool paused, bool stopped) {
  PollTableState state;
  // One status per poll in table order; the chart points are taken out, so each point rides in
  // exactly one state.
  state.statuses.reserve(scheduler.size());
  for (size_t i = 0; i < scheduler.size(); ++i) state.statuses.push_back(scheduler.status(i));
  state.paused = paused;
  state.stopped = stopped;
  state.chart = chart.TakePoints();
  // A state the window has not taken yet leaves its points to this one.
  return slot.Put(std::move(state), [this](PollTableState& untaken, PollTableState& newer) {
    // The older untaken points come first and the newer follow, within the chart's bound; the
    // merged list becomes the stored state's chart.
    AppendRowPoints(untaken.chart, std::move(newer.chart), chart.bound());
    newer.chart = std::move(untaken.chart);
  });
}

void PollRun::DueNow(size_t poll) {
  // An index out of range or a poll that is off is ignored.
  if (poll >= scheduler.size() || !scheduler.poll(poll).enabled) return;
  // Turning it on again makes it due now without touching the others.
  scheduler.SetEnabled(poll, false);
  scheduler.SetEnabled(poll, true);
}

PollRunNext PollRun::Step(PollPortState port) {
  using Kind = PollRunNext::Kind;
  PollRunNext next;
  // Runs after Stop or a closed port do nothing more and publish nothing.
  if (ended) {
    next.kind = Kind::kStopped;
    return next;
  }
  // A closed port ends the run and publishes the stopped state once; later steps return at the
  // check above.
  if (!port.open) {
    Stop();
    next.kind = Kind::kStopped;
    next.wake = Publish(false, true);
    return next;
  }
  if (port.waiting_for_device) {
    next.kind = Kind::kPaused;
    // Only the first step to find the device away publishes. Clearing `started` makes the device's
    // return call Start, which makes every poll due at once. A pause the scheduler found itself
    // was already published in its kPaused case.
    if (!scheduler.paused() && started) {
      // Found by the consoles or the window first: shown once.
      scheduler.Stop();
      started = false;
      next.wake = Publish(true, false);
    }
    return next;
  }
  if (!started) {
    scheduler.Start();
    started = true;
  } else if (scheduler.paused()) {
    // The scheduler paused itself on a failed write or a gone device; Resume makes every poll due
    // now.
    scheduler.Resume();
  }
  const PollStep step = scheduler.RunNext();
  switch (step.kind) {
    case PollStep::Kind::kServed:
      next.kind = Kind::kAgain;
      // The listener sees every cycle before the chart takes its point and the state is published.
      if (on_cycle) on_cycle(step.poll, scheduler.status(step.poll));
      chart.Add(polls, step.poll, scheduler.status(step.poll), std::chrono::system_clock::now(),
                clock.Now());
      next.wake = Publish(false, false);
      break;
    case PollStep::Kind::kWaiting:
      // Nothing changed, so nothing is published.
      next.kind = Kind::kAfter;
      next.wait = step.wait;
      break;
    case PollStep::Kind::kIdle:
      next.kind = Kind::kIdle;
      break;
    case PollStep::Kind::kPaused:
      next.kind = Kind::kPaused;
      next.device_gone = true;
      next.wake = Publish(true, false);
      break;
    case PollStep::Kind::kStopped:
      ended = true;
      next.kind = Kind::kStopped;
      next.wake = Publish(false, true);
      break;
  }
  return next;
}

}  // namespace qelmor
