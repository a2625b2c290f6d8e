// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/port_list.h"

#include <algorithm>
#include <string>
#include <utility>

#include "codec/number_text.h"
#include "codec/text_between.h"
#include "codec/utf8.h"
#include "serial/port_enumerator.h"
#include "serial/port_paths.h"

namespace qelmor {

// Replaces the list with COM1..COM99, each named by number with its standard path, e.g. COM3 is
// /dev/ttyS2 on POSIX; `scanned` is cleared because these are not ports found present.
void PortList::ListStandardPorts() {
  RemoveAllPorts();
  for (int i = 1; i <= 99; ++i) {
    list.push_back({u"COM" + FromUtf8(std::to_string(i)), StandardPortPath(i)});
  }
  scanned = false;
}

bool PortList::ScanPorts(PortEnumerator& enumerator) {
  return ScanPorts(enumerator.FriendlyNames());
}

bool PortList::ScanPorts(const std::optional<std::vector<std::u16string>>& names) {
  // A failed enumeration returns before RemoveAllPorts, so the previous list and `scanned` stay as
  // they were.
  if (!names) return false;
  RemoveAllPorts();
  for (const std::u16string& name : *names) AddScannedPort(name);
  scanned = true;
  return true;
}

void PortList::AddScannedPort(const std::u16string& friendly_name) {
  // E.g. "USB Serial (ttyUSB0)" gives /dev/ttyUSB0 on POSIX; FriendlyPortName turns parentheses in
  // the description into brackets, so the first pair holds the port name.
  list.push_back({friendly_name, ScannedPortPrefix() + TextBetween(friendly_name, u"(", u")")});
}

void PortList::AddPort(std::u16string name, std::u16string path) {
  list.push_back({std::move(name), std::move(path)});
}

namespace {

// The device a typed port text opens: COMn (1..255) the standard port n,
// anything else the text itself.
std::u16string TypedPortPath(const std::u16string& text) {
  const std::string utf8 = ToUtf8(text);
  // A size of 4 to 6 allows only 1 to 3 digits after COM, so stoi cannot overflow; "COM007" opens
  // port 7, while "COM0" or "COM300" fail the range check and open as written.
  const bool digits =
      utf8.size() > 3 && utf8.size() <= 6 && utf8.compare(0, 3, "COM") == 0 &&
      std::all_of(utf8.begin() + 3, utf8.end(), [](char c) { return c >= '0' && c <= '9'; });
  const int number = digits ? std::stoi(utf8.substr(3)) : 0;
  return number >= 1 && number <= 255 ? StandardPortPath(number) : text;
}

}  // namespace

void PortList::AddTypedPort(const std::u16string& text) {
  // Empty text or a name already listed is ignored; GetDevicePath returns the first match, so a
  // duplicate could never be reached anyway.
  if (text.empty() || !GetDevicePath(text).empty()) return;
  AddPort(text, TypedPortPath(text));
}

std::u16string PortList::RecentFormOf(const std::u16string& name) const {
  const std::u16string path = GetDevicePath(name);
  if (path.empty()) return path;
  // Typed "COM3" maps to the same path again, so it is remembered by name; a scanned friendly name
  // does not, so its device path is remembered.
  return TypedPortPath(name) == path ? name : path;
}

void PortList::RemoveAllPorts() {
  list.clear();
}

std::u16string PortList::GetDevicePath(const std::u16string& name) const {
  for (const Entry& entry : list) {
    if (entry.name == name) return entry.path;
  }
  return {};
}

std::u16string FriendlyPortName(std::u16string description, const std::u16string& port_name) {
  // Blanks are trimmed from both ends before the empty check, so an all-blank description also
  // gets the default name.
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!description.empty() && blank(description.back())) description.pop_back();
  while (!description.empty() && blank(description.front())) description.erase(0, 1);
  for (char16_t& c : description) {
    if (c == u'(') c = u'[';
    if (c == u')') c = u']';
  }
  if (description.empty()) description = u"串口/Serial port";
  return description + u" (" + port_name + u")";
}

std::vector<std::u16string> RememberPort(std::vector<std::u16string> recent,
                                         const std::u16string& port) {
  if (port.empty()) return recent;
  // Every earlier copy is removed before the port goes first, e.g. [A,B,C] with B gives [B,A,C];
  // past eight entries the oldest is dropped.
  recent.erase(std::remove(recent.begin(), recent.end(), port), recent.end());
  recent.insert(recent.begin(), port);
  if (recent.size() > kRecentPortCount) recent.resize(kRecentPortCount);
  return recent;
}

}  // namespace qelmor
