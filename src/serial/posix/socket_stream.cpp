// SPDX-License-Identifier: GPL-3.0-or-later
// TCP to a port server on POSIX: a non-blocking socket, every wait a poll().

#include "serial/socket_stream.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qelmor {
namespace {

using Clock = std::chrono::steady_clock;

// Rounds up, so a deadline 0.4 ms away gives a 1 ms poll rather than 0, which would return at once
// and spin. A past deadline gives 0, and anything beyond an hour is capped at 3,600,000 ms so the
// int cast cannot overflow.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, 60 * 60 * 1000));
}

// Waits for `events` until `deadline`; false on time-out or error.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  // An interrupted poll is retried with the time left recomputed from the same deadline; a
  // time-out (0) or any other error gives false.
  for (;;) {
    pollfd p{fd, events, 0};
    const int ready = poll(&p, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

class PosixSocketStream final : public SocketStream {
 public:
  // Takes ownership of fd and closes it on destruction; copying is deleted so only one object
  // closes it.
  explicit PosixSocketStream(int fd) : fd(fd) {}
  ~PosixSocketStream() override { ::close(fd); }
  PosixSocketStream(const PosixSocketStream&) = delete;
  PosixSocketStream& operator=(const PosixSocketStream&) = delete;

  // One deadline covers every wait, so repeated partial sends cannot stretch past `timeout`;
  // MSG_NOSIGNAL makes a closed peer fail the call instead of raising SIGPIPE.
  bool Send(const uint8_t* data, size_t count, std::chrono::milliseconds timeout) override {
    const Clock::time_point deadline = Clock::now() + timeout;
    size_t done = 0;
    while (done < count) {
      const ssize_t n = ::send(fd, data + done, count - done, MSG_NOSIGNAL);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!WaitFor(fd, POLLOUT, deadline)) return false;
      } else {
        // A send of zero bytes or any other error fails the whole send.
        return false;
      }
    }
    return true;
  }

  // Waits only when timeout is positive, then reads once: the count read, 0 when nothing is
  // available yet, -1 when the peer closed or on any other error.
  long Receive(uint8_t* data, size_t count, std::chrono::milliseconds timeout) override {
    if (timeout.count() > 0) WaitFor(fd, POLLIN, Clock::now() + timeout);
    for (;;) {
      const ssize_t n = ::recv(fd, data, count, 0);
      if (n > 0) return static_cast<long>(n);
      if (n == 0) return -1;  // the server closed the link
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
  }

 private:
  int fd;
};

// Bilingual text for a refused connection or no route; any other errno goes through strerror.
std::string ErrnoText(int err) {
  switch (err) {
    case ECONNREFUSED:
      return "连接被拒绝/Connection refused";
    case ENETUNREACH:
    case EHOSTUNREACH:
      return "网络不可达/No route to the server";
    default:
      return std::strerror(err);
  }
}

}  // namespace

std::unique_ptr<SocketStream> ConnectTcp(const std::string& host, uint16_t port,
                                         std::chrono::milliseconds timeout, std::string& error,
                                         const StopCheck& stop) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
    error = UnknownHostText(host);
    return nullptr;
  }
  const Clock::time_point deadline = Clock::now() + timeout;
  error = ConnectTimeoutText(timeout);
  std::unique_ptr<SocketStream> stream;
  // Addresses are tried in resolver order until one connects; all share the one deadline, and
  // `error` keeps the last failure.
  for (addrinfo* a = found; a != nullptr && !stream; a = a->ai_next) {
    // Non-blocking, so connect returns EINPROGRESS at once and the wait below stays bounded by the
    // deadline.
    const int fd =
        ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      error = ErrnoText(errno);
      continue;
    }
    int err = 0;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      err = errno;
      if (err == EINPROGRESS) {
        socklen_t len = sizeof err;
        // Writability only says the attempt finished; SO_ERROR then holds its outcome, 0 on
        // success. A failed wait or getsockopt counts as ETIMEDOUT.
        err = WaitInSlices(deadline, stop,
                           [fd](Clock::time_point until) { return WaitFor(fd, POLLOUT, until); }) &&
                      getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0
                  ? err
                  : ETIMEDOUT;
      }
    }
    if (err != 0) {
      ::close(fd);
      // A stop ends the whole loop instead of trying the next address.
      if (stop && stop()) {
        error = StoppedText();
        break;
      }
      error = err == ETIMEDOUT ? ConnectTimeoutText(timeout) : ErrnoText(err);
      continue;
    }
    // Commands are a few bytes each; they must leave at once.
    const int one = 1;
    // Disables Nagle's delay; a failure here is ignored and the link is used anyway.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    stream = std::make_unique<PosixSocketStream>(fd);
  }
  freeaddrinfo(found);
  // Drops the text of failures on earlier addresses once one has connected.
  if (stream) error.clear();
  return stream;
}

}  // namespace qelmor
