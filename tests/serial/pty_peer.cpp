// SPDX-License-Identifier: GPL-3.0-or-later
#include "pty_peer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "codec/utf8.h"

namespace qelmor::testing {

// Gathers up to `count` bytes before the deadline, working out the time left on each pass so the
// total wait stays within timeout_ms. It never reads more than it still needs, so extra bytes stay
// on `fd`. It may return fewer bytes than asked for.
Bytes ReadFor(int fd, size_t count, int timeout_ms) {
  Bytes got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (got.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    // A timeout or poll error loops back to the deadline check, which ends the loop.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    uint8_t buffer[256];
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - got.size()));
    if (n <= 0) {
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      break;
    }
    got.insert(got.end(), buffer, buffer + n);
  }
  return got;
}

// Repeats partial writes until every byte is out and retries EINTR; any other error, or a write of
// 0, returns false.
bool WriteAll(int fd, const Bytes& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

Bytes BytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

std::u16string ListPty(PortList& ports, const std::string& slave_path) {
  // substr(5) drops "/dev/", so "/dev/pts/3" gives "Test line (pts/3)", and the scanned path is
  // then ScannedPortPrefix() plus "pts/3".
  const std::u16string name = u"Test line (" + FromUtf8(slave_path.substr(5)) + u")";
  ports.AddScannedPort(name);
  return name;
}

Responder::Responder(int master_fd, Answer answer)
    : fd(master_fd), answer(std::move(answer)), thread([this] { Run(); }) {}

// Run checks `stop` at least every 10 ms of polling and between 5 ms reply delays, so the join
// follows soon after.
Responder::~Responder() {
  stop = true;
  thread.join();
}

// A request is complete once its last byte is CR; `reply` gets the text without it. For "$01M\r"
// it is called with "$01M". Until then std::nullopt keeps the bytes gathering.
Responder::Answer Responder::TextReplies(std::function<Reply(const std::string&)> reply) {
  return [reply](const Bytes& request) -> std::optional<Reply> {
    if (request.empty() || request.back() != 0x0D) return std::nullopt;
    return reply(std::string(request.begin(), request.end() - 1));
  };
}

// Feeds bytes one at a time, asking `answer` after each one, so a reply goes out as soon as a
// request completes, even in the middle of a read. Only a reply clears `pending`. Write errors are
// ignored.
void Responder::Run() {
  Bytes pending;
  while (!stop) {
    pollfd p{fd, POLLIN, 0};
    // On a timeout, an error or no input, it goes back to check `stop`.
    if (poll(&p, 1, 10) <= 0 || (p.revents & POLLIN) == 0) continue;
    uint8_t buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) continue;
    for (ssize_t i = 0; i < n; ++i) {
      pending.push_back(buffer[i]);
      std::optional<Reply> reply = answer(pending);
      if (!reply) continue;
      pending.clear();
      for (int waited = 0; waited < reply->delay_ms && !stop; waited += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      WriteAll(fd, reply->bytes);
    }
  }
}

}  // namespace qelmor::testing
