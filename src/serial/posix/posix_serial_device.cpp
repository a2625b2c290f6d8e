// SPDX-License-Identifier: GPL-3.0-or-later
// The serial device on POSIX: a non-blocking terminal descriptor. Reads take
// only what is queued and writes wait through poll() in short slices, so no
// call can block past its bound whatever the far end does, and a Close cuts
// a write to a line that does not drain short.

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "codec/utf8.h"
#include "serial/posix/port_holders.h"
#include "serial/posix/terminal_device.h"
#include "serial/posix/termios2_line.h"
#include "serial/serial_device.h"

namespace qelmor {
namespace {

using posix::FindPortHolders;
using posix::HoldersText;
using posix::PortHolder;

std::string InUseText(const std::vector<PortHolder>& holders) {
  return "串口被占用/The port is in use: " + HoldersText(holders);
}

constexpr const char* kStaleExclusiveText =
    "没有程序在用它，但它仍被一个已结束的程序设为独占/No program holds it, but a program "
    "that has ended left it marked exclusive (TIOCEXCL)";

constexpr const char* kNotATerminalText = "这不是串口/This is not a serial port";

using Deadline = std::chrono::steady_clock::time_point;

// How long a write waits between two looks at its StopCheck.
constexpr std::chrono::milliseconds kStopSlice{10};

OpenError OpenErrorOfErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return OpenError::kNotFound;
    case EBUSY:
    case EWOULDBLOCK:
      return OpenError::kBusy;
    case EACCES:
    case EPERM:
      return OpenError::kPermissionDenied;
    default:
      return OpenError::kOther;
  }
}

// Milliseconds left until `deadline`, rounded up so that a wait never ends
// just short of it; 0 once it has passed.
int MillisecondsLeft(Deadline deadline) {
  auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, 60 * 60 * 1000));
}

class PosixSerialDevice final : public SerialDevice {
 public:
  PosixSerialDevice() = default;
  PosixSerialDevice(const PosixSerialDevice&) = delete;
  PosixSerialDevice& operator=(const PosixSerialDevice&) = delete;
  ~PosixSerialDevice() override { Close(); }

  bool Open(const std::u16string& path, OpenError& why) override {
    Close();
    if (path.empty() || path.find(u'\0') != std::u16string::npos) {
      why = OpenError::kNotFound;
      return false;
    }
    const std::string file = ToUtf8(path);
    detail.clear();
    // A program that neither locks nor sets TIOCEXCL (cat, a shell redirect)
    // is seen only here; sharing the line with it would split the replies.
    struct stat st {};
    const bool is_device = ::stat(file.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
    // A device that is no terminal (/dev/null, held by half the system) is
    // refused for what it is, before anyone is asked who holds it.
    if (is_device && !posix::MayBeTerminal(st.st_rdev)) {
      why = OpenError::kOther;
      detail = kNotATerminalText;
      return false;
    }
    if (is_device) {
      const std::vector<PortHolder> holders = FindPortHolders(st.st_rdev);
      if (!holders.empty()) {
        why = OpenError::kBusy;
        detail = InUseText(holders);
        return false;
      }
    }
    // O_NONBLOCK: a port waiting for carrier does not hold up the open, and
    // reads and writes never block (their waits are our own, bounded).
    const int descriptor = ::open(file.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
      const int err = errno;
      why = OpenErrorOfErrno(err);
      // Busy with nobody holding it: a TIOCEXCL left by a program that ended.
      if (err == EBUSY && is_device) {
        const std::vector<PortHolder> holders = FindPortHolders(st.st_rdev);
        detail = holders.empty() ? std::string(kStaleExclusiveText) : InUseText(holders);
      }
      return false;
    }
    // Only a terminal is a port: anything else (a regular file named by
    // mistake) is refused before a byte is written to it.
    if (!isatty(descriptor)) {
      ::close(descriptor);
      why = OpenError::kOther;
      detail = kNotATerminalText;
      return false;
    }
    // No sharing, as on Windows: flock keeps out every other program that
    // locks (another qelmor, even as root), TIOCEXCL every later open by a
    // non-root user.
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(descriptor);
      why = err == EWOULDBLOCK ? OpenError::kBusy : OpenErrorOfErrno(err);
      return false;
    }
    // Not on a pseudo-terminal: a TIOCEXCL left there by a killed process
    // would keep every normal user out until the master closes. A stale one
    // is cleared instead; flock and the holder check still keep the line ours.
    if (is_device && posix::PseudoTerminalIndex(st.st_rdev)) {
      ioctl(descriptor, TIOCNXCL);
    } else {
      ioctl(descriptor, TIOCEXCL);  // refused only by drivers without it
    }
    fd = descriptor;
    why = OpenError::kNone;
    return true;
  }

  std::string FailureDetail() const override { return detail; }

  bool Gone() override { return fd >= 0 && HasGone(); }

  void Configure(const LineSettings& settings) override {
    if (fd >= 0) posix::ApplyLineSettings(fd, settings);
  }

  void Purge() override {
    if (fd >= 0) tcflush(fd, TCIOFLUSH);
  }

  bool Write(const uint8_t* data, size_t count) override {
    if (fd < 0) return false;
    if (count == 0) return !HasGone();
    const Deadline deadline = std::chrono::steady_clock::now() + WriteTimeout(count);
    size_t done = 0;
    while (done < count) {
      const ssize_t n = ::write(fd, data + done, count - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (!WaitWritable(deadline)) return false;
    }
    return WaitSent(deadline);
  }

  size_t QueuedBytes() override {
    int queued = 0;
    if (fd < 0 || ioctl(fd, FIONREAD, &queued) != 0 || queued < 0) return 0;
    return static_cast<size_t>(queued);
  }

  size_t Read(uint8_t* data, size_t count) override {
    if (fd < 0) return 0;
    size_t done = 0;
    while (done < count) {
      const ssize_t n = ::read(fd, data + done, count - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // nothing more queued, end of file or a gone device
      }
    }
    return done;
  }

  bool WaitForInput(std::chrono::milliseconds timeout) override {
    if (fd < 0) return false;
    const Deadline deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      const int ready = poll(&p, 1, MillisecondsLeft(deadline));
      if (ready < 0 && errno == EINTR) continue;
      // A hang-up without input: nothing more will come.
      return ready > 0 && (p.revents & POLLIN) != 0;
    }
  }

  void SetStopCheck(StopCheck check) override { stop = std::move(check); }

  void Close() override {
    if (fd < 0) return;
    ioctl(fd, TIOCNXCL);
    // Unsent output would make close() wait for the line to drain (up to the
    // driver's closing wait, 30 s on a serial port) when the far end has
    // stopped reading.
    tcflush(fd, TCOFLUSH);
    ::close(fd);
    fd = -1;
  }

 private:
  // A hung-up or failed descriptor: the device has gone.
  bool HasGone() const {
    pollfd p{fd, POLLOUT, 0};
    return poll(&p, 1, 0) < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
  }

  bool Stopped() const { return stop && stop(); }

  // False when the deadline passed, the port is being closed, or the line failed.
  bool WaitWritable(Deadline deadline) const {
    for (;;) {
      const int left = MillisecondsLeft(deadline);
      if (left == 0 || Stopped()) return false;
      pollfd p{fd, POLLOUT, 0};
      const int ready = poll(&p, 1, std::min(left, static_cast<int>(kStopSlice.count())));
      if (ready < 0 && errno != EINTR) return false;
      if (ready > 0) return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
    }
  }

  // The write returns when the bytes have left the driver's output queue, as
  // a synchronous write on a Windows port does, so the wait for the reply
  // starts after the command has gone out even at 300 baud.
  bool WaitSent(Deadline deadline) const {
    for (;;) {
      int pending = 0;
      if (ioctl(fd, TIOCOUTQ, &pending) != 0 || pending <= 0) return true;
      if (MillisecondsLeft(deadline) == 0 || Stopped()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  int fd = -1;
  std::string detail;
  StopCheck stop;
};

}  // namespace

std::unique_ptr<SerialDevice> MakeLocalSerialDevice() {
  return std::make_unique<PosixSerialDevice>();
}

}  // namespace qelmor
