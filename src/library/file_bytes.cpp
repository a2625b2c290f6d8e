// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files through the one file opener: only regular files, read or
// written in one go.

#include "library/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/open_file.h"

namespace qelmor {
namespace {

std::string Reason(int error_number) {
  // A failure that left errno at 0 is reported as EIO, so the message never reads as success.
  return std::strerror(error_number == 0 ? EIO : error_number);
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, std::string& error) {
  std::string why;
  std::FILE* file = OpenFile(path, FileAccess::kRead, FileKinds::kRegularOnly, why);
  if (file == nullptr) {
    error = "cannot open " + path + ": " + why;
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  // errno is cleared first so that the value saved after the loop comes from these reads.
  errno = 0;
  for (;;) {
    const size_t n = std::fread(chunk, 1, sizeof chunk, file);
    bytes.insert(bytes.end(), chunk, chunk + n);
    // A short read ends the loop, either at end of file or on an error, and ferror below tells
    // which. A file whose size is a multiple of 65536 takes one more read that returns 0.
    if (n < sizeof chunk) break;
  }
  const bool failed = std::ferror(file) != 0;
  // Saved before fclose, which may change errno.
  const int reason = errno;
  std::fclose(file);
  if (failed) {
    error = "cannot read " + path + ": " + Reason(reason);
    return std::nullopt;
  }
  return bytes;
}

bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  std::string why;
  std::FILE* file = OpenFile(path, FileAccess::kReplace, FileKinds::kRegularOnly, why);
  if (file == nullptr) {
    error = "cannot write " + path + ": " + why;
    return false;
  }
  errno = 0;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The flush runs even after a short write; either failure fails the call.
  ok = std::fflush(file) == 0 && ok;
  int reason = errno;
  // A close error counts only when everything before it succeeded, so the errno reported is the
  // first failure's.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  if (!ok) {
    error = "cannot write " + path + ": " + Reason(reason);
    return false;
  }
  return true;
}

}  // namespace qelmor
