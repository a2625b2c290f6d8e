// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/posix/terminal_device.h"

#include <sys/sysmacros.h>

#include <filesystem>
#include <system_error>

namespace qelmor::posix {

std::optional<unsigned> PseudoTerminalIndex(dev_t device) {
  // Unix98 slaves: majors 136 to 143, 256 minors each in the old numbering.
  if (major(device) < 136 || major(device) > 143) return std::nullopt;
  // Major 137, minor 5 gives (137 − 136) × 256 + 5 = 261, that is /dev/pts/261.
  return (major(device) - 136) * 256 + minor(device);
}

bool MayBeTerminal(dev_t device, const std::string& sys_root) {
  if (PseudoTerminalIndex(device)) return true;
  namespace fs = std::filesystem;
  // For major 4, minor 64 this is sys_root/dev/char/4:64/subsystem, a link to the device's class.
  const fs::path subsystem = fs::path(sys_root) / "dev" / "char" /
                             (std::to_string(major(device)) + ":" + std::to_string(minor(device))) /
                             "subsystem";
  std::error_code ec;
  const fs::path target = fs::read_symlink(subsystem, ec);
  // A link that cannot be read means sysfs does not know the device, and such a device is let
  // through.
  return ec || target.filename() == "tty";
}

}  // namespace qelmor::posix
