// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list of ports the port combo box offers, each name with its device path.

#include <optional>
#include <string>
#include <vector>

namespace qelmor {

class PortEnumerator;

class PortList {
 public:
  struct Entry {
    std::u16string name;  // shown in the combo box, matched by GetDevicePath
    std::u16string path;  // given to the device's open
  };

  // COM1..COM99; paths \\.\COMn on Windows, /dev/ttyS(n-1) on POSIX.
  void ListStandardPorts();
  // Lists the ports present; false when the enumeration fails (the list and
  // `scanned` are kept then).
  bool ScanPorts(PortEnumerator& enumerator);
  // The same with a list already taken (the window takes it off its thread).
  bool ScanPorts(const std::optional<std::vector<std::u16string>>& friendly_names);
  // path = platform prefix + the text inside the first parentheses.
  void AddScannedPort(const std::u16string& friendly_name);
  // Appends an entry as it is given (the command line lists a device path
  // under its own name).
  void AddPort(std::u16string name, std::u16string path);
  // A port typed by the user, listed under its own text unless the list
  // holds that name already: COMn opens the standard port n, anything else
  // (a device path, a tcp:// or rfc2217:// address) opens as it is written.
  void AddTypedPort(const std::u16string& text);
  // How a listed port is remembered among the recent ports: its name when
  // typing that name opens the same device, else its device path (a scanned
  // friendly name); empty when the name is not listed.
  std::u16string RecentFormOf(const std::u16string& name) const;
  void RemoveAllPorts();
  // Exact, case-sensitive; empty when the name is not listed.
  std::u16string GetDevicePath(const std::u16string& name) const;

  const std::vector<Entry>& entries() const { return list; }

  // The list is the ports present (a scan's), not COM1..COM99.
  bool scanned = false;

 private:
  std::vector<Entry> list;
};

// The recently used ports, most recent first: `port` moved to the front,
// without repeats, at most kRecentPortCount.
inline constexpr size_t kRecentPortCount = 8;
std::vector<std::u16string> RememberPort(std::vector<std::u16string> recent,
                                         const std::u16string& port);

}  // namespace qelmor
