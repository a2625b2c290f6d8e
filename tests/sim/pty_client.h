// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The client end for tests: the slave of a simulated line, opened raw the way
// a serial program opens a port. Every read is bounded.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qelmor::sim::testing {

using Bytes = std::vector<uint8_t>;
using std::chrono::milliseconds;

// Copies the text byte for byte, with no encoding step; ToText does the reverse.
inline Bytes ToBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

inline std::string ToText(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// CRC-16/MODBUS written out once more, so no test trusts the simulator's own.
inline Bytes WithCrc(Bytes frame) {
  // Starts at 0xFFFF and XORs each byte into the low end, then shifts 8 times, XORing in the
  // reflected polynomial 0xA001 whenever a 1 bit drops out.
  unsigned crc = 0xFFFF;
  for (uint8_t b : frame) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ ((crc & 1) ? 0xA001 : 0);
  }
  // Low byte first, as Modbus RTU sends it: for {1, 3, 2, 0, 0} the CRC is 0x44B8, appended as B8
  // 44.
  frame.push_back(static_cast<uint8_t>(crc));
  frame.push_back(static_cast<uint8_t>(crc >> 8));
  return frame;
}

class PtyClient {
 public:
  explicit PtyClient(const std::string& path) {
    // Non-blocking, so every read is preceded by a poll that bounds its wait.
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    termios tio{};
    tcgetattr(fd_, &tio);
    // Raw mode turns off echo and CR translation, so bytes cross as they are.
    cfmakeraw(&tio);
    cfsetspeed(&tio, B9600);
    tcsetattr(fd_, TCSANOW, &tio);
  }
  ~PtyClient() {
    if (fd_ >= 0) close(fd_);
  }
  PtyClient(const PtyClient&) = delete;
  PtyClient& operator=(const PtyClient&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  bool Write(const Bytes& bytes) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    // A short write still adds its partial count to written_, even though it returns false.
    if (n > 0) written_ += static_cast<std::size_t>(n);
    return n == static_cast<ssize_t>(bytes.size());
  }
  // Bytes written so far.
  std::size_t written() const { return written_; }
  bool Write(std::string_view text) { return Write(ToBytes(text)); }

  // Reads until `count` bytes have come or `timeout` has passed.
  Bytes Read(std::size_t count, milliseconds timeout = milliseconds(3000)) {
    Bytes got;
    // The deadline is fixed once, and each poll gets only what is left of it, so the whole call is
    // bounded by `timeout`.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (got.size() < count) {
      const auto left =
          std::chrono::duration_cast<milliseconds>(end - std::chrono::steady_clock::now());
      // The cast to whole milliseconds rounds down, so less than 1 ms left counts as expired.
      if (left.count() <= 0 || !WaitReadable(left)) break;
      uint8_t buffer[4096];
      // Never reads past `count`, so later bytes stay queued for the next call.
      const ssize_t n = read(fd_, buffer, std::min(sizeof buffer, count - got.size()));
      if (n <= 0) break;
      got.insert(got.end(), buffer, buffer + n);
    }
    return got;
  }

  // Reads up to and including the first CR.
  std::string ReadLine(milliseconds timeout = milliseconds(3000)) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (got.empty() || got.back() != '\r') {
      const auto left =
          std::chrono::duration_cast<milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !WaitReadable(left)) break;
      char c;
      // One byte at a time, so nothing after the CR is consumed; on timeout the partial line comes
      // back without its CR.
      if (read(fd_, &c, 1) != 1) break;
      got += c;
    }
    return got;
  }

  // Everything that arrives within `window`.
  Bytes ReadFor(milliseconds window) {
    Bytes got;
    const auto end = std::chrono::steady_clock::now() + window;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<milliseconds>(end - std::chrono::steady_clock::now());
      // Only a poll that times out ends the loop early, so this normally waits out the whole
      // window even after the data has come.
      if (left.count() <= 0 || !WaitReadable(left)) break;
      uint8_t buffer[4096];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.insert(got.end(), buffer, buffer + n);
    }
    return got;
  }

  // Discards both unread input and unsent output on the client side.
  void Flush() { tcflush(fd_, TCIOFLUSH); }

 private:
  bool WaitReadable(milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    // POLLHUP without POLLIN counts as not readable, which ends reads on a hung-up line.
    return poll(&p, 1, static_cast<int>(timeout.count())) == 1 && (p.revents & POLLIN);
  }

  int fd_ = -1;
  std::size_t written_ = 0;
};

}  // namespace qelmor::sim::testing
