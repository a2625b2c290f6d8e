// SPDX-License-Identifier: GPL-3.0-or-later
// TCP to a port server on Windows: a non-blocking Winsock socket, every wait
// a select().

#include "serial/socket_stream.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

namespace qelmor {
namespace {

using Clock = std::chrono::steady_clock;

// Winsock is started once for the process and left running until it ends.
bool StartWinsock() {
  // The static local runs WSAStartup only on the first call. A failure is cached as well, so later
  // calls do not retry.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

timeval TimeLeft(Clock::time_point deadline) {
  // Rounds up, so 1500 ns left waits 2 µs. A past deadline clamps to 0, which makes select a poll,
  // and the one-hour cap keeps the seconds within a long.
  const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - Clock::now());
  const int64_t us = std::clamp<int64_t>(left.count(), 0, int64_t{3600} * 1000000);
  return timeval{static_cast<long>(us / 1000000), static_cast<long>(us % 1000000)};
}

// Waits until the socket can be written (or, with `for_read`, read) or has
// failed; false on time-out.
bool WaitFor(SOCKET s, bool for_read, Clock::time_point deadline) {
  fd_set ready;
  fd_set failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(s, &ready);
  FD_SET(s, &failed);
  timeval left = TimeLeft(deadline);
  // Winsock ignores the first argument. The failure set is what reports a non-blocking connect
  // that was refused.
  const int n = for_read ? select(0, &ready, nullptr, &failed, &left)
                         : select(0, nullptr, &ready, &failed, &left);
  // True covers both ready and failed, so the caller still has to check SO_ERROR or the recv
  // result. A time-out (0) and SOCKET_ERROR both give false.
  return n > 0;
}

class WinsockStream final : public SocketStream {
 public:
  explicit WinsockStream(SOCKET s) : s(s) {}
  ~WinsockStream() override { closesocket(s); }
  WinsockStream(const WinsockStream&) = delete;
  WinsockStream& operator=(const WinsockStream&) = delete;

  bool Send(const uint8_t* data, size_t count, std::chrono::milliseconds timeout) override {
    const Clock::time_point deadline = Clock::now() + timeout;
    size_t done = 0;
    while (done < count) {
      // Each send call is capped at 1 MiB so its length fits in an int.
      const int chunk = static_cast<int>(std::min<size_t>(count - done, 1 << 20));
      const int n = send(s, reinterpret_cast<const char*>(data + done), chunk, 0);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
        if (!WaitFor(s, false, deadline)) return false;
      } else {
        return false;
      }
    }
    return true;
  }

  long Receive(uint8_t* data, size_t count, std::chrono::milliseconds timeout) override {
    // A positive timeout waits for input first, but recv runs either way; a zero timeout is a
    // plain poll. The result is bytes read, 0 when nothing has arrived yet, or -1 on close or
    // error.
    if (timeout.count() > 0) WaitFor(s, true, Clock::now() + timeout);
    const int chunk = static_cast<int>(std::min<size_t>(count, 1 << 20));
    const int n = recv(s, reinterpret_cast<char*>(data), chunk, 0);
    if (n > 0) return n;
    if (n == 0) return -1;  // the server closed the link
    return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
  }

 private:
  SOCKET s;
};

std::string ErrorText(int err) {
  switch (err) {
    case WSAECONNREFUSED:
      return "连接被拒绝/Connection refused";
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
      return "网络不可达/No route to the server";
    default:
      return "Winsock error " + std::to_string(err);
  }
}

}  // namespace

std::unique_ptr<SocketStream> ConnectTcp(const std::string& host, uint16_t port,
                                         std::chrono::milliseconds timeout, std::string& error,
                                         const StopCheck& stop) {
  if (!StartWinsock()) {
    error = "Winsock cannot start";
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  // Any lookup failure, or an empty result, is reported as an unknown host.
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
    error = UnknownHostText(host);
    return nullptr;
  }
  const Clock::time_point deadline = Clock::now() + timeout;
  // This message stands if no address gets as far as an attempt; each failed attempt overwrites
  // it.
  error = ConnectTimeoutText(timeout);
  std::unique_ptr<SocketStream> stream;
  // Addresses are tried in order until one connects. The deadline is shared by all of them, so
  // later addresses get only the time that is left.
  for (addrinfo* a = found; a != nullptr && !stream; a = a->ai_next) {
    const SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (s == INVALID_SOCKET) {
      error = ErrorText(WSAGetLastError());
      continue;
    }
    u_long non_blocking = 1;
    // Non-blocking mode makes connect return at once, so the wait can be sliced and `stop` checked
    // between slices.
    ioctlsocket(s, FIONBIO, &non_blocking);
    int err = 0;
    if (connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == SOCKET_ERROR) {
      err = WSAGetLastError();
      if (err == WSAEWOULDBLOCK) {
        int len = sizeof err;
        // After a successful wait, SO_ERROR holds the connect result, 0 on success. A wait that
        // timed out or was stopped is treated as WSAETIMEDOUT.
        err = WaitInSlices(deadline, stop,
                           [s](Clock::time_point until) { return WaitFor(s, false, until); }) &&
                      getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) == 0
                  ? err
                  : WSAETIMEDOUT;
      }
    }
    if (err != 0) {
      closesocket(s);
      // A stop request ends the search with the stopped message instead of trying the remaining
      // addresses.
      if (stop && stop()) {
        error = StoppedText();
        break;
      }
      error = err == WSAETIMEDOUT ? ConnectTimeoutText(timeout) : ErrorText(err);
      continue;
    }
    const BOOL one = TRUE;
    // TCP_NODELAY sends the short telnet requests at once rather than holding them back for
    // coalescing.
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    stream = std::make_unique<WinsockStream>(s);
  }
  freeaddrinfo(found);
  // On success the error text is cleared, so a non-empty `error` always goes with a null result.
  if (stream) error.clear();
  return stream;
}

}  // namespace qelmor
