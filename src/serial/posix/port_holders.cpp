// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/posix/port_holders.h"

#include "serial/posix/terminal_device.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace qelmor::posix {
namespace {

namespace fs = std::filesystem;

// /dev/ptmx: every pseudo-terminal master is a descriptor of it.
const dev_t kPtmx = makedev(5, 2);

bool IsPid(const std::string& name) {
  return !name.empty() && name.size() < 12 &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The pseudo-terminal whose master the descriptor `fd` of a process is, from
// its fdinfo's "tty-index:" line.
std::optional<unsigned> MasterIndex(const fs::path& process_dir, const fs::path& fd) {
  std::ifstream in(process_dir / "fdinfo" / fd.filename());
  const std::string key = "tty-index:";
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, key.size(), key) != 0) continue;
    try {
      const unsigned long index = std::stoul(line.substr(key.size()));
      return static_cast<unsigned>(index);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Whether the process holds `device`, and whether it holds the master of
// pseudo-terminal `pty` too.
struct Holding {
  bool device = false;
  bool master = false;
};

Holding HoldingOf(const fs::path& process_dir, dev_t device, std::optional<unsigned> pty) {
  Holding holding;
  std::error_code ec;
  fs::directory_iterator it(process_dir / "fd", ec);
  if (ec) return holding;
  for (const fs::directory_entry& fd : it) {
    struct stat st {};
    // stat follows the link to the open file itself, so a device opened
    // under another name (a by-id link, /dev/serial0) is still found.
    if (::stat(fd.path().c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;
    if (st.st_rdev == device) holding.device = true;
    if (pty && st.st_rdev == kPtmx && MasterIndex(process_dir, fd.path()) == pty) {
      holding.master = true;
    }
  }
  return holding;
}

std::string CommandOf(const fs::path& process_dir) {
  std::ifstream in(process_dir / "comm");
  std::string command;
  std::getline(in, command);
  return command.empty() ? std::string("?") : command;
}

}  // namespace

std::vector<PortHolder> FindPortHolders(dev_t device, const std::string& proc_root) {
  std::vector<PortHolder> holders;
  const std::optional<unsigned> pty = PseudoTerminalIndex(device);
  std::error_code ec;
  fs::directory_iterator it(proc_root, ec);
  if (ec) return holders;
  for (const fs::directory_entry& process : it) {
    const std::string name = process.path().filename().string();
    if (!IsPid(name)) continue;
    const Holding holding = HoldingOf(process.path(), device, pty);
    if (!holding.device || holding.master) continue;
    holders.push_back({std::stol(name), CommandOf(process.path())});
  }
  std::sort(holders.begin(), holders.end(),
            [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
  return holders;
}

std::string HoldersText(const std::vector<PortHolder>& holders) {
  std::string text;
  for (size_t i = 0; i < holders.size() && i < kHoldersNamed; ++i) {
    if (!text.empty()) text += ", ";
    text += "PID " + std::to_string(holders[i].pid) + " (" + holders[i].command + ")";
  }
  if (holders.size() > kHoldersNamed) {
    const std::string all = std::to_string(holders.size());
    text += ", … (共 " + all + " 个/" + all + " in all)";
  }
  return text;
}

}  // namespace qelmor::posix
