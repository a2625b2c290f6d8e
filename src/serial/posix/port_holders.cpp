// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/posix/port_holders.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace qelmor::posix {
namespace {

namespace fs = std::filesystem;

bool IsPid(const std::string& name) {
  return !name.empty() && name.size() < 12 &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool HoldsDevice(const fs::path& fd_dir, dev_t device) {
  std::error_code ec;
  fs::directory_iterator it(fd_dir, ec);
  if (ec) return false;
  for (const fs::directory_entry& fd : it) {
    struct stat st {};
    // stat follows the link to the open file itself, so a device opened
    // under another name (a by-id link, /dev/serial0) is still found.
    if (::stat(fd.path().c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device) {
      return true;
    }
  }
  return false;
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
  std::error_code ec;
  fs::directory_iterator it(proc_root, ec);
  if (ec) return holders;
  for (const fs::directory_entry& process : it) {
    const std::string name = process.path().filename().string();
    if (!IsPid(name) || !HoldsDevice(process.path() / "fd", device)) continue;
    holders.push_back({std::stol(name), CommandOf(process.path())});
  }
  std::sort(holders.begin(), holders.end(),
            [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
  return holders;
}

std::string HoldersText(const std::vector<PortHolder>& holders) {
  std::string text;
  for (const PortHolder& holder : holders) {
    if (!text.empty()) text += ", ";
    text += "PID " + std::to_string(holder.pid) + " (" + holder.command + ")";
  }
  return text;
}

}  // namespace qelmor::posix
