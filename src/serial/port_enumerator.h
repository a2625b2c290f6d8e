// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lists the serial ports present on the machine by friendly name,
// "description (portName)". The window and the command line use the same
// platform list; tests bring their own.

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

// "description (portName)": the port list takes the device path from the
// first parentheses, so parentheses inside the description become brackets;
// an empty description is "串口/Serial port".
std::u16string FriendlyPortName(std::u16string description, const std::u16string& port_name);

// The platform's port list: sysfs and /dev/serial/by-id on Linux, SetupAPI
// and the SERIALCOMM registry key on Windows.
std::unique_ptr<PortEnumerator> MakeSystemPortEnumerator();

}  // namespace qelmor
