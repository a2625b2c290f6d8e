// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a character device is a terminal, told by its numbers alone:
// asked before a port is opened or its holders are looked for, so that
// /dev/null or a watchdog is never opened as a port.

#include <sys/types.h>

#include <optional>
#include <string>

namespace qelmor::posix {

// The index N of a Unix98 pseudo-terminal slave /dev/pts/N; nullopt for any
// other device.
std::optional<unsigned> PseudoTerminalIndex(dev_t device);

// False when sysfs under `sys_root` files the device under a class other
// than tty; true for a pseudo-terminal slave, a tty, and a device sysfs does
// not know (the open's isatty decides then).
bool MayBeTerminal(dev_t device, const std::string& sys_root = "/sys");

}  // namespace qelmor::posix
