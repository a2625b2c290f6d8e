// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who else has a device open: every process whose open files include the
// device, found through /proc/PID/fd. Programs that neither lock nor set
// TIOCEXCL (cat, a shell redirect) are only seen this way.

#include <sys/types.h>

#include <string>
#include <vector>

namespace qelmor::posix {

struct PortHolder {
  long pid = 0;
  std::string command;  // the process's comm, "?" when it cannot be read

  bool operator==(const PortHolder&) const = default;
};

// The processes under `proc_root` with the character device `device` (a
// st_rdev) open, by pid. A process that also holds the master of a
// pseudo-terminal `device` (its /dev/ptmx descriptor's fdinfo says
// "tty-index: N") is the far end of the line, as socat holds both ends of
// a virtual null-modem pair and tmux the terminal of a pane: it is not
// counted. Processes whose fd folder cannot be read (another user's, as a
// normal user) are not seen.
std::vector<PortHolder> FindPortHolders(dev_t device, const std::string& proc_root = "/proc");

// "PID 1234 (cat), PID 99 (sh)"; past kHoldersNamed holders the rest are
// only counted.
inline constexpr size_t kHoldersNamed = 3;
std::string HoldersText(const std::vector<PortHolder>& holders);

}  // namespace qelmor::posix
