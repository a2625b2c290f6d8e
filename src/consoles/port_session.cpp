// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/port_session.h"

#include <utility>

#include "consoles/port_gap.h"

namespace qelmor {

PortSession::PortSession(Deliver deliver, Listener listener)
    : PortSession(MakeSystemSerialDevice(), MakeSystemClock(), std::move(deliver),
                  std::move(listener)) {}

PortSession::PortSession(std::unique_ptr<SerialDevice> device, std::unique_ptr<Clock> clock,
                         Deliver deliver, Listener listener)
    : clock(*clock),
      serial_port(std::move(device), std::move(clock)),
      deliver(std::move(deliver)),
      listener(std::move(listener)) {}

void PortSession::Open(std::u16string path) {
  if (open_pending) return;
  open_pending = true;
  // A network port's connect may take seconds: on the worker.
  Run([this, path = std::move(path), settings = line] {
    const bool ok = serial_port.OpenPath(path, settings);
    // `this` is used only on the owner's thread, while its Deliver delivers.
    deliver([this, ok] {
      open_pending = false;
      if (listener.opened) listener.opened(ok);
    });
  });
}

void PortSession::Close() {
  serial_port.Close();
}

void PortSession::PortsChanged() {
  if (waiting()) {
    TryReopen();
  } else if (open() && !open_pending) {
    // Whether the open port's device is among those gone is the device's to say.
    Run([this] {
      if (serial_port.DeviceGone()) deliver([this] { DeviceGone(); });
    });
  }
}

void PortSession::DeviceGone() {
  if (!open() || waiting()) return;
  if (reconnect()) {
    serial_port.LoseDevice();
    gap_start = clock.Now();
    if (listener.gap) listener.gap(PortGoneNote());
    return;
  }
  serial_port.Close();
  if (listener.closed) listener.closed();
}

void PortSession::TryReopen() {
  if (reopen_pending || !waiting()) return;
  reopen_pending = true;
  Run([this] {
    const bool back = serial_port.Reopen();
    deliver([this, back] { Reopened(back); });
  });
}

void PortSession::Reopened(bool back) {
  reopen_pending = false;
  if (!back) return;
  if (listener.gap) {
    listener.gap(PortBackNote(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - gap_start)));
  }
}

}  // namespace qelmor
