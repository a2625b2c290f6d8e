// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The connection a window holds: its SerialPort (and the port's worker), the
// line settings, opening and closing, and what happens when the device goes.
// Without reconnect a gone device closes the port; with it the port stays
// open in name, the device is tried again at every hot-plug notice and every
// kReopenInterval, and the records get a note when it went and when it is
// back. Called on its owner's thread only; what runs on the worker comes
// back through the owner's Deliver, so the owner never waits on a device.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "serial/clock.h"
#include "serial/job_thread.h"
#include "serial/port_enumerator.h"
#include "serial/read_timing.h"
#include "serial/serial_device.h"
#include "serial/serial_port.h"

namespace qelmor {

class PortSession {
 public:
  // Runs `task` later on the owner's thread (the window's inbox).
  using Deliver = std::function<void(std::function<void()>)>;
  // The machine's port names, or nullopt when its list is not available.
  using Scanned = std::optional<std::vector<std::u16string>>;
  // What the owner shows; each called on its thread.
  struct Listener {
    // An Open finished; why it failed is in port().last_open_error() and
    // last_open_detail().
    std::function<void(bool ok)> opened;
    // The device went and is waited for, or is back: a note for the records.
    std::function<void(const std::u16string& note)> gap;
    // The device went and the port is closed; `detail` says why when the
    // device can tell (a port server that flooded), else it is empty.
    std::function<void(const std::string& detail)> closed;
    // A hot-plug notice's rescan came back while the scanned list is shown
    // and the port closed: the owner refreshes its list (see TakeRescan).
    std::function<void(const Scanned& names)> rescanned;
  };

  // The system's device and clock.
  PortSession(Deliver deliver, Listener listener);
  PortSession(std::unique_ptr<SerialDevice> device, std::unique_ptr<Clock> clock, Deliver deliver,
              Listener listener);
  PortSession(const PortSession&) = delete;
  PortSession& operator=(const PortSession&) = delete;

  // The port, for its exchanges (which run through Run) and its lists.
  SerialPort& port() { return serial_port; }
  const SerialPort& port() const { return serial_port; }

  // The line the next Open sets.
  void set_line(const LineSettings& settings) { line = settings; }
  const LineSettings& line_settings() const { return line; }

  // Opens the device at `path` (looked up by the owner) on the worker;
  // Listener::opened tells how it went. Nothing while an Open is on its way.
  void Open(std::u16string path);
  bool opening() const { return open_pending; }
  bool open() const { return serial_port.opened; }
  // Closes the port, also while its device is waited for: nothing reopens it.
  void Close();
  // The port is open in name while its device is away.
  bool waiting() const { return serial_port.waiting_for_device(); }

  void set_reconnect(bool on) { serial_port.reconnect = on; }
  bool reconnect() const { return serial_port.reconnect; }

  // How the exchanges read their replies; a change holds from the next
  // exchange on (one running keeps what it started with, field by field).
  struct Timing {
    ReadTiming read = kDefaultReadTiming;
    bool show_poll_count = false;  // the character exchange shows its poll count
    bool fast_read = false;
  };
  Timing timing() const;
  void set_timing(const Timing& timing);

  // A hot-plug notice (a burst of them as one): a device waited for is tried
  // again; an open port asks its device, on the worker, whether it went; a
  // closed port with the scanned list shown scans again (once more after a
  // scan on its way, which may not have seen the change).
  void PortsChanged();
  // Lists the machine's ports with `enumerator` (the system's by default),
  // off the owner's thread, one scan at a time; `done` gets them on the
  // owner's thread.
  void Scan(std::function<void(const Scanned& names)> done);
  bool scanning() const { return scan_running; }
  void SetEnumerator(std::unique_ptr<PortEnumerator> enumerator);
  // The port list the owner offers: names and the devices they open.
  struct PortChoice {
    std::u16string name;
    std::u16string path;  // empty when the name opens nothing listed
    bool recent = false;  // a recently used port, whose device may have gone since
  };
  // What to offer, most useful first: the `recent` ports (each listed as if
  // typed), then the list's own names. `kept` (friendly names the owner
  // added) are listed again where a scan dropped them.
  std::vector<PortChoice> PortChoices(const std::vector<std::u16string>& recent,
                                      const std::vector<std::u16string>& kept);
  // COM1..COM99 instead of a scan's names.
  void ListStandardPorts() { serial_port.ports.ListStandardPorts(); }
  // The list holds a scan's names, not the standard ones.
  bool scan_listed() const { return serial_port.ports.scanned; }
  // A scan's names as the list; a failed scan (nullopt) keeps it.
  void ListScanned(const Scanned& names) { serial_port.ports.ScanPorts(names); }
  // A port the user typed (see PortList::AddTypedPort).
  void AddTypedPort(const std::u16string& text) { serial_port.ports.AddTypedPort(text); }
  // The device a listed name opens; empty when it is not listed.
  std::u16string DevicePath(const std::u16string& name) const {
    return serial_port.ports.GetDevicePath(name);
  }
  // How the port `name` is remembered among the recent ones.
  std::u16string RecentFormOf(const std::u16string& name) const {
    return serial_port.ports.RecentFormOf(name);
  }
  // Takes a rescan's names as the scanned list; `kept` (the owner's selected
  // port) stays listed with its device path while its device is away.
  void TakeRescan(const Scanned& names, const std::u16string& kept);
  // The open port's device went (a notice, or an exchange found it): the
  // port closes, or with reconnect it waits. Once however many find it.
  // `detail`: why, as the exchange that found it heard from the device.
  void DeviceGone(const std::string& detail = {});
  // The device waited for is tried again (the owner calls it every
  // kReopenInterval while waiting()); one try at a time.
  void TryReopen();

  // Ends the port's worker and the scan thread for good (SerialPort::EndWork):
  // for the owner's end, before what their jobs hand back to goes.
  void EndWork();

  // Runs `job` on the port's worker, behind the exchanges already there.
  void Run(std::function<void()> job) { serial_port.worker().Post(std::move(job)); }

 private:
  void Reopened(bool back);

  Clock& clock;  // the port's: gaps are timed on it
  SerialPort serial_port;
  Deliver deliver;
  Listener listener;
  LineSettings line;
  bool open_pending = false;
  bool reopen_pending = false;
  std::chrono::steady_clock::time_point gap_start;
  bool scan_running = false;
  bool rescan_wanted = false;  // a notice came during a scan
  // Shared with a scan on its way, so a new one may replace it meanwhile.
  std::shared_ptr<PortEnumerator> enumerator;
  // Reads the system's device lists (sysfs, SetupAPI), one scan at a time.
  // Last, so it stops first: its job hands back through `deliver`.
  JobThread scan_thread;
};

}  // namespace qelmor
