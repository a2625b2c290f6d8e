// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX: open without blocking (a FIFO without a writer would wait in open),
// refuse anything but a regular file, then read or write it whole.

#include "library/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qelmor {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string Reason(int error_number) {
  return std::strerror(error_number);
}

std::string NotRegular(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  return {};
}

// Empty when `fd` is a regular file, else why it is not taken.
std::string NotRegular(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Reason(errno);
  return NotRegular(st);
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, std::string& error) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    error = "cannot open " + path + ": " + Reason(errno);
    return std::nullopt;
  }
  if (std::string why = NotRegular(fd.get()); !why.empty()) {
    error = "cannot open " + path + ": " + why;
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot read " + path + ": " + Reason(errno);
      return std::nullopt;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  // A FIFO without a reader fails to open with a puzzling reason: say what it is.
  if (struct stat st{}; ::stat(path.c_str(), &st) == 0) {
    if (std::string why = NotRegular(st); !why.empty()) {
      error = "cannot write " + path + ": " + why;
      return false;
    }
  }
  // Truncated only once it is known to be a regular file.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
  if (fd.get() < 0) {
    error = "cannot write " + path + ": " + Reason(errno);
    return false;
  }
  if (std::string why = NotRegular(fd.get()); !why.empty()) {
    error = "cannot write " + path + ": " + why;
    return false;
  }
  if (::ftruncate(fd.get(), 0) != 0) {
    error = "cannot write " + path + ": " + Reason(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot write " + path + ": " + Reason(errno);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace qelmor
