// The serial device on POSIX: a non-blocking terminal descriptor. Reads take
// only what is queued and writes wait through poll(), so no call can block
// past its bound whatever the far end does.

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "codec/utf8.h"
#include "serial/posix/termios2_line.h"
#include "serial/serial_device.h"

namespace qelmor {
namespace {

using Deadline = std::chrono::steady_clock::time_point;

OpenError OpenErrorOfErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return OpenError::NotFound;
    case EBUSY:
    case EWOULDBLOCK:
      return OpenError::Busy;
    case EACCES:
    case EPERM:
      return OpenError::PermissionDenied;
    default:
      return OpenError::Other;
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
      why = OpenError::NotFound;
      return false;
    }
    // O_NONBLOCK: a port waiting for carrier does not hold up the open, and
    // reads and writes never block (their waits are our own, bounded).
    const int descriptor = ::open(ToUtf8(path).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
      why = OpenErrorOfErrno(errno);
      return false;
    }
    // Only a terminal is a port: anything else (a regular file named by
    // mistake) is refused before a byte is written to it.
    if (!isatty(descriptor)) {
      ::close(descriptor);
      why = OpenError::Other;
      return false;
    }
    // No sharing, as on Windows: flock keeps out every other program that
    // locks (another qelmor, even as root), TIOCEXCL every other open by a
    // non-root user.
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(descriptor);
      why = err == EWOULDBLOCK ? OpenError::Busy : OpenErrorOfErrno(err);
      return false;
    }
    ioctl(descriptor, TIOCEXCL);  // refused only by drivers without it
    fd = descriptor;
    why = OpenError::None;
    return true;
  }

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

  bool WaitWritable(Deadline deadline) const {
    const int left = MillisecondsLeft(deadline);
    if (left == 0) return false;
    pollfd p{fd, POLLOUT, 0};
    const int ready = poll(&p, 1, left);
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return false;
    return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
  }

  // The write returns when the bytes have left the driver's output queue, as
  // a synchronous write on a Windows port does, so the wait for the reply
  // starts after the command has gone out even at 300 baud.
  bool WaitSent(Deadline deadline) const {
    for (;;) {
      int pending = 0;
      if (ioctl(fd, TIOCOUTQ, &pending) != 0 || pending <= 0) return true;
      if (MillisecondsLeft(deadline) == 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  int fd = -1;
};

}  // namespace

std::unique_ptr<SerialDevice> MakeSystemSerialDevice() {
  return std::make_unique<PosixSerialDevice>();
}

}  // namespace qelmor
