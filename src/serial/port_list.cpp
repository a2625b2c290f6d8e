#include "serial/port_list.h"

#include <string>
#include <utility>

#include "codec/number_text.h"
#include "codec/utf8.h"
#include "serial/port_enumerator.h"
#include "serial/port_paths.h"

namespace qelmor {

void PortList::ListStandardPorts() {
  RemoveAllPorts();
  for (int i = 1; i <= 99; ++i) {
    list.push_back({u"COM" + FromUtf8(std::to_string(i)), StandardPortPath(i)});
  }
  scanned = 0;
}

int PortList::ScanPorts(PortEnumerator& enumerator) {
  const auto names = enumerator.FriendlyNames();
  if (!names) return -1;
  RemoveAllPorts();
  for (const std::u16string& name : *names) AddScannedPort(name);
  scanned = 1;
  return 0;
}

void PortList::AddScannedPort(const std::u16string& friendly_name) {
  list.push_back({friendly_name, ScannedPortPrefix() + TextBetween(friendly_name, u"(", u")")});
}

void PortList::AddPort(std::u16string name, std::u16string path) {
  list.push_back({std::move(name), std::move(path)});
}

void PortList::RemoveAllPorts() {
  list.clear();
}

std::u16string PortList::GetDevicePath(const std::u16string& name) const {
  for (const tag& entry : list) {
    if (entry.name == name) return entry.path;
  }
  return {};
}

}  // namespace qelmor
