#pragma once
// Lists the serial ports present on the machine by friendly name,
// "description (portName)". The window uses Qt's port info; the command line
// and tests bring their own.

#include <optional>
#include <string>
#include <vector>

namespace qelmor {

class PortEnumerator {
 public:
  virtual ~PortEnumerator() = default;
  // std::nullopt when the device list is not available at all.
  virtual std::optional<std::vector<std::u16string>> FriendlyNames() = 0;
};

}  // namespace qelmor
