// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/registers/poll_driver.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "consoles/port_poll_exchange.h"
#include "consoles/port_session.h"

namespace qelmor::gui {

// What the worker's jobs share with the window: they keep it alive while
// queued, so a run replaced or stopped meanwhile ends on its own.
struct PollDriver::Run {
  Run(std::vector<Poll> polls, PortSession& session, PollDriver* driver, WindowInbox::Sender send)
      : session(session),
        port(session.port()),
        exchange(port),
        clock(MakeSystemClock()),
        run(std::move(polls), exchange, *clock),
        driver(driver),
        send(std::move(send)) {}
  PortSession& session;
  SerialPort& port;
  PortPollExchange exchange;
  std::unique_ptr<Clock> clock;
  PollRun run;
  PollDriver* driver;  // used only in deliveries, on the window's thread
  WindowInbox::Sender send;
  // One step job queued at most, however many ask for one.
  std::atomic<bool> step_queued{false};
};

PollDriver::PollDriver(PortSession& session, QObject* parent)
    : QObject(parent), session(session), inbox(new WindowInbox(this)) {
  step_timer.setSingleShot(true);
  paint_timer.setSingleShot(true);
  connect(&step_timer, &QTimer::timeout, this, [this] {
    if (current) PostStep(current);
  });
  connect(&paint_timer, &QTimer::timeout, this, &PollDriver::Paint);
}

PollDriver::~PollDriver() {
  // Only the run's flag: the port may already be gone with the window.
  if (current) current->run.Stop();
}

void PollDriver::Start(std::vector<Poll> polls) {
  Begin(std::move(polls), nullptr);
}

void PollDriver::Continue(std::vector<Poll> polls) {
  Begin(std::move(polls), current);
}

void PollDriver::Begin(std::vector<Poll> polls, std::shared_ptr<Run> earlier) {
  Stop();
  current = std::make_shared<Run>(std::move(polls), session, this, inbox->MakeSender());
  current->run.SetCycleListener(cycle_listener);
  current->run.SetChartRows(chart_rows);
  // Before the new run's first step, after the earlier run's last.
  if (earlier) {
    session.Run([run = current, earlier] { run->run.ContinueFrom(earlier->run); });
  }
  PostStep(current);
}

void PollDriver::Stop() {
  if (!current) return;
  current->run.Stop();
  current.reset();
  step_timer.stop();
}

void PollDriver::DueNow(size_t poll) {
  if (!current) return;
  step_timer.stop();
  session.Run([run = current, poll] { run->run.DueNow(poll); });
  PostStep(current);
}

void PollDriver::SetCycleListener(PollRun::CycleListener listener) {
  cycle_listener = listener;
  // A run under way takes it on the worker, between two steps.
  if (current) {
    session.Run(
        [run = current, listener = std::move(listener)] { run->run.SetCycleListener(listener); });
  }
}

void PollDriver::SetChartRows(std::vector<PickedRow> rows) {
  chart_rows = std::move(rows);
  if (current) {
    session.Run([run = current, rows = chart_rows] { run->run.SetChartRows(rows); });
  }
}

void PollDriver::PostStep(const std::shared_ptr<Run>& shared) {
  if (shared->step_queued.exchange(true)) return;
  shared->session.Run([shared] {
    Run& r = *shared;
    r.step_queued = false;
    const PollRunNext next = r.run.Step({r.port.opened, r.port.waiting_for_device()});
    if (next.wake) {
      r.send([shared] { shared->driver->Wake(shared); });
    }
    using Kind = PollRunNext::Kind;
    switch (next.kind) {
      case Kind::kAgain:
        // Behind whatever the consoles queued meanwhile.
        PostStep(shared);
        break;
      case Kind::kAfter:
        r.send([shared, wait = next.wait] {
          PollDriver* driver = shared->driver;
          // A closed port is noticed within the check interval, not a long period later.
          if (driver->current == shared)
            driver->step_timer.start(
                static_cast<int>(std::min<int64_t>(wait.count(), kPausedCheckMs)));
        });
        break;
      case Kind::kPaused:
        r.send([shared, gone = next.device_gone] {
          PollDriver* driver = shared->driver;
          if (driver->current != shared) return;
          if (gone && driver->on_device_gone) driver->on_device_gone();
          // The window reopens the device; the run looks now and then.
          if (driver->current == shared) driver->step_timer.start(kPausedCheckMs);
        });
        break;
      case Kind::kStopped:
        r.send([shared] {
          PollDriver* driver = shared->driver;
          if (driver->current != shared) return;
          // Its last state (the port closed) is shown at once.
          if (auto state = shared->run.TakeState(); state && driver->on_state) {
            driver->on_state(*state);
          }
          driver->current.reset();
          if (driver->on_ended) driver->on_ended();
        });
        break;
      case Kind::kIdle:
        break;
    }
  });
}

void PollDriver::Wake(const std::shared_ptr<Run>& run) {
  if (run != current) return;
  if (const auto wait = pacer.Arrived(std::chrono::steady_clock::now())) {
    paint_timer.start(static_cast<int>(wait->count()));
  }
}

void PollDriver::Paint() {
  pacer.Painted(std::chrono::steady_clock::now());
  if (!current) return;
  if (auto state = current->run.TakeState(); state && on_state) on_state(*state);
}

}  // namespace qelmor::gui
