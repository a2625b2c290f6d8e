// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial ports that sysfs shows: every entry of the tty class with a
// device behind it, except serial-core ports without a UART (type 0).
// Friendly name "description (ttyXXX)": the USB product name when there is
// one, else the name of the driver that serves the device. A port that udev
// names in /dev/serial/by-id (a USB adapter) is listed by that name instead,
// "manufacturer product SN serial (serial/by-id/usb-...)", so it opens by a
// path that survives re-plugging.

#include <string>

#include "serial/port_enumerator.h"

namespace qelmor::posix {

class SysfsPortEnumerator final : public PortEnumerator {
 public:
  explicit SysfsPortEnumerator(std::string class_dir = "/sys/class/tty",
                               std::string by_id_dir = "/dev/serial/by-id");
  // Ordered by name, numbers by value (ttyS2 before ttyS10); nullopt when the
  // class folder cannot be read.
  std::optional<std::vector<std::u16string>> FriendlyNames() override;

 private:
  std::string class_dir;
  std::string by_id_dir;
};

}  // namespace qelmor::posix
