// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX: open(2) and then a stream on the descriptor, so that a file taken
// only if regular is opened without blocking (a FIFO without a writer would
// wait in open) and looked at before it is cut.

#include "files/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qelmor {
namespace {

// Empty for a regular file, else why it is not taken.
std::string NotRegular(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  return {};
}

std::FILE* Refuse(int fd, int error, std::string why, std::string& reason) {
  if (fd >= 0) ::close(fd);
  reason = std::move(why);
  errno = error;
  return nullptr;
}

}  // namespace

std::FILE* OpenFile(const std::string& utf8_path, FileAccess access, FileKinds kinds,
                    std::string& reason) {
  const bool regular_only = kinds == FileKinds::kRegularOnly;
  int flags = O_CLOEXEC | (regular_only ? O_NONBLOCK : 0);
  const char* mode = "rb";
  switch (access) {
    case FileAccess::kRead:
      flags |= O_RDONLY;
      break;
    case FileAccess::kReplace:
      // A file taken only if regular is cut once it is known to be one.
      flags |= O_WRONLY | O_CREAT | (regular_only ? 0 : O_TRUNC);
      mode = "wb";
      break;
    case FileAccess::kAppend:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      mode = "ab";
      break;
    case FileAccess::kReadAppend:
      flags |= O_RDWR | O_CREAT | O_APPEND;
      mode = "a+b";
      break;
  }
  // A FIFO without a reader fails to open for writing with a puzzling
  // reason: say what it is.
  if (struct stat st{};
      regular_only && access != FileAccess::kRead && ::stat(utf8_path.c_str(), &st) == 0) {
    if (std::string why = NotRegular(st); !why.empty()) {
      return Refuse(-1, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, std::move(why), reason);
    }
  }
  const int fd = ::open(utf8_path.c_str(), flags, 0666);
  if (fd < 0) return Refuse(-1, errno, std::strerror(errno), reason);
  if (regular_only) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Refuse(fd, errno, std::strerror(errno), reason);
    if (std::string why = NotRegular(st); !why.empty()) {
      return Refuse(fd, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, std::move(why), reason);
    }
    if (access == FileAccess::kReplace && ::ftruncate(fd, 0) != 0) {
      return Refuse(fd, errno, std::strerror(errno), reason);
    }
  }
  std::FILE* file = ::fdopen(fd, mode);
  if (file == nullptr) return Refuse(fd, errno, std::strerror(errno), reason);
  return file;
}

bool TruncateFile(std::FILE* file, std::uint64_t size) {
  return ::ftruncate(::fileno(file), static_cast<off_t>(size)) == 0;
}

}  // namespace qelmor
