// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/port_session.h"

#include <algorithm>
#include <utility>

#include "consoles/port_gap.h"

namespace qelmor {

PortSession::PortSession(Deliver deliver, Listener listener)
    : PortSession(MakeSystemSerialDevice(), MakeSystemClock(), std::move(deliver),
                  std::move(listener)) {}

// Bound to the Clock before its pointer moves into serial_port; `clock` is declared before
// `serial_port`, and the moved pointer still owns the same object.
PortSession::PortSession(std::unique_ptr<SerialDevice> device, std::unique_ptr<Clock> clock,
                         Deliver deliver, Listener listener)
    : clock(*clock),
      serial_port(std::move(device), std::move(clock)),
      deliver(std::move(deliver)),
      listener(std::move(listener)),
      enumerator(MakeSystemPortEnumerator()) {}

void PortSession::Open(std::u16string path) {
  // A second Open while one is on the worker is dropped, not queued; only the delivered task
  // clears open_pending.
  if (open_pending) return;
  open_pending = true;
  // A network port's connect may take seconds: on the worker.
  Run([this, path = std::move(path), settings = line] {
    const bool ok = serial_port.OpenPath(path, settings);
    // `this` is used only on the owner's thread, while its Deliver delivers.
    deliver([this, ok] {
      // Cleared before the listener runs, so the listener may call Open again.
      open_pending = false;
      if (listener.opened) listener.opened(ok);
    });
  });
}

void PortSession::Close() {
  serial_port.Close();
}

void PortSession::EndWork() {
  serial_port.EndWork();
  scan_thread.Stop();
}

PortSession::Timing PortSession::timing() const {
  Timing timing;
  timing.read.first_wait_ms = serial_port.first_wait_ms;
  timing.read.poll_interval_ms = serial_port.poll_interval_ms;
  timing.read.max_polls = serial_port.max_polls;
  timing.read.response_timeout_ms = serial_port.response_timeout_ms;
  timing.show_poll_count = serial_port.show_poll_count;
  timing.fast_read = serial_port.fast_read;
  return timing;
}

void PortSession::set_timing(const Timing& timing) {
  serial_port.first_wait_ms = timing.read.first_wait_ms;
  serial_port.poll_interval_ms = timing.read.poll_interval_ms;
  serial_port.max_polls = timing.read.max_polls;
  serial_port.response_timeout_ms = timing.read.response_timeout_ms;
  serial_port.show_poll_count = timing.show_poll_count;
  serial_port.fast_read = timing.fast_read;
}

void PortSession::PortsChanged() {
  if (waiting()) {
    TryReopen();
  } else if (open() && !open_pending) {
    // Whether the open port's device is among those gone is the device's to say.
    Run([this] {
      if (serial_port.DeviceGone()) {
        deliver([this, detail = serial_port.GoneDetail()] { DeviceGone(detail); });
      }
    });
  }
  if (!serial_port.ports.scanned || open() || open_pending) return;
  // Notices during a scan only set rescan_wanted; Scan's delivered task then calls PortsChanged
  // once, so any number of them costs one more scan.
  if (scan_running) {
    rescan_wanted = true;
    return;
  }
  Scan([this](const Scanned& names) {
    // The standard list came back, or the port opened, meanwhile.
    if (!serial_port.ports.scanned || open() || open_pending) return;
    if (listener.rescanned) listener.rescanned(names);
  });
}

void PortSession::Scan(std::function<void(const Scanned& names)> done) {
  scan_running = true;
  // The job holds its own share of the enumerator, so SetEnumerator during a scan does not end the
  // one in use.
  scan_thread.Post([this, lister = enumerator, done = std::move(done)] {
    Scanned names = lister->FriendlyNames();
    // `this` is used only on the owner's thread, while its Deliver delivers.
    deliver([this, names = std::move(names), done] {
      scan_running = false;
      done(names);
      if (std::exchange(rescan_wanted, false)) PortsChanged();
    });
  });
}

void PortSession::SetEnumerator(std::unique_ptr<PortEnumerator> replacement) {
  enumerator = std::move(replacement);
}

std::vector<PortSession::PortChoice> PortSession::PortChoices(
    const std::vector<std::u16string>& recent, const std::vector<std::u16string>& kept) {
  PortList& ports = serial_port.ports;
  for (const std::u16string& friendly : kept) {
    if (ports.GetDevicePath(friendly).empty()) ports.AddScannedPort(friendly);
  }
  std::vector<PortChoice> choices;
  // Recent names come first, each added to the list as typed before its path is looked up.
  for (const std::u16string& used : recent) {
    ports.AddTypedPort(used);
    choices.push_back({used, ports.GetDevicePath(used), true});
  }
  for (const PortList::Entry& entry : ports.entries()) {
    if (std::find(recent.begin(), recent.end(), entry.name) == recent.end()) {
      choices.push_back({entry.name, entry.path, false});
    }
  }
  return choices;
}

void PortSession::TakeRescan(const Scanned& names, const std::u16string& kept) {
  // The path is read before ScanPorts replaces the list; if the rescan drops `kept`, it is added
  // back with that path, unless the path was empty.
  const std::u16string path = serial_port.ports.GetDevicePath(kept);
  serial_port.ports.ScanPorts(names);
  if (!path.empty() && serial_port.ports.GetDevicePath(kept).empty()) {
    serial_port.ports.AddPort(kept, path);
  }
}

void PortSession::DeviceGone(const std::string& detail) {
  // A closed port, or one already waiting, ignores the report, so the same loss found twice acts
  // once.
  if (!open() || waiting()) return;
  if (reconnect()) {
    // With reconnect the port loses its device but stays open in name, and gap_start times the gap
    // for the note when it is back.
    serial_port.LoseDevice();
    gap_start = clock.Now();
    if (listener.gap) listener.gap(PortGoneNote());
    return;
  }
  serial_port.Close();
  if (listener.closed) listener.closed(detail);
}

void PortSession::TryReopen() {
  // One try at a time, and none once the port stops waiting (closed, or back).
  if (reopen_pending || !waiting()) return;
  reopen_pending = true;
  Run([this] {
    const bool back = serial_port.Reopen();
    deliver([this, back] { Reopened(back); });
  });
}

void PortSession::Reopened(bool back) {
  // Cleared either way, so the next TryReopen tries again; a failed try leaves the port waiting,
  // with no note.
  reopen_pending = false;
  if (!back) return;
  if (listener.gap) {
    // Timed on the port's clock: gone at 10 000 ms and back at 15 300 ms gives 5300 ms, shown as
    // 5.3 s.
    listener.gap(PortBackNote(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - gap_start)));
  }
}

}  // namespace qelmor
