// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/port_paths.h"

#include <filesystem>
#include <system_error>

#include "codec/utf8.h"

namespace qelmor {

std::u16string StandardPortPath(int number) {
  return u"/dev/ttyS" + FromUtf8(std::to_string(number - 1));
}

std::u16string ScannedPortPrefix() {
  return u"/dev/";
}

std::u16string StablePortPath(const std::u16string& path, const std::string& by_id_dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path device = ToUtf8(path);
  // Already a name of that folder: it is the stable one.
  if (device.parent_path() == fs::path(by_id_dir)) return path;
  // Any error while listing the folder, a missing folder included, ends the loop and falls back to
  // `path`.
  for (fs::directory_iterator it(by_id_dir, ec), end; !ec && it != end; it.increment(ec)) {
    // equivalent compares the files the links resolve to, so a by-id link to the same device
    // matches; a comparison error only skips that entry.
    if (fs::equivalent(it->path(), device, ec) && !ec) return FromUtf8(it->path().string());
    ec.clear();
  }
  return path;
}

bool PortPathMissing(const std::u16string& path) {
  if (path.empty() || path.front() != u'/') return false;
  std::error_code ec;
  // Text not starting with '/' (a network address) and a failed existence check both count as
  // present, so only a certain absence reports missing.
  return !std::filesystem::exists(std::filesystem::path(ToUtf8(path)), ec) && !ec;
}

}  // namespace qelmor
