// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Device paths of the platform's serial ports.

#include <string>

namespace qelmor {

// The path of the standard port COMn: \\.\COMn on Windows, /dev/ttyS(n-1) on
// POSIX.
std::u16string StandardPortPath(int number);

// What a scanned port's name is appended to: \\.\ on Windows, /dev/ on POSIX.
std::u16string ScannedPortPrefix();

// The name under which the device at `path` comes back when it is unplugged
// and plugged in again: on Linux the /dev/serial/by-id/ link (looked for in
// `by_id_dir`) that points to the same device, when there is one; otherwise
// `path` itself (Windows keeps an adapter's COM number).
std::u16string StablePortPath(const std::u16string& path,
                              const std::string& by_id_dir = "/dev/serial/by-id");

// True when `path` names a device that is not there now (an unplugged
// adapter's /dev name). A port server's address, and on Windows every COM
// port, count as there: only opening them tells.
bool PortPathMissing(const std::u16string& path);

}  // namespace qelmor
