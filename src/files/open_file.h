// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening a file named by a UTF-8 path, for the record's files and the
// library's. On Windows the path is opened by its wide form, so any folder
// name works whatever the ANSI code page; elsewhere it is the file system's
// bytes.

#include <cstdint>
#include <cstdio>
#include <string>

namespace qelmor {

enum class FileAccess {
  kRead,
  kReplace,     // created, or cut to nothing
  kAppend,      // created, every write at the end
  kReadAppend,  // also read, every write at the end
};

enum class FileKinds {
  kAny,
  // A folder, a FIFO or a device is refused before anything waits on it or
  // is cut; the refusal says what it is.
  kRegularOnly,
};

// The open stream; nullptr with `reason` set (the system's reason, or why
// the file is not taken) and errno set as std::fopen sets it.
std::FILE* OpenFile(const std::string& utf8_path, FileAccess access, FileKinds kinds,
                    std::string& reason);

// Cuts an open file back to its first `size` bytes.
bool TruncateFile(std::FILE* file, std::uint64_t size);

}  // namespace qelmor
