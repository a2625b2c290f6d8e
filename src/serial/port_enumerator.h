#pragma once
// Lists the serial ports present on the machine by friendly name,
// "description (portName)". The window uses Qt's port info; the command line
// uses the platform's own list, and tests bring their own.

#include <memory>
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

// The platform's port list without Qt: sysfs on Linux, SetupAPI on Windows.
std::unique_ptr<PortEnumerator> MakeSystemPortEnumerator();

}  // namespace qelmor
