// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The far end of a pseudo-terminal in tests: read what the port wrote, and a
// small responder thread that answers complete requests.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "serial/port_list.h"

namespace qelmor::testing {

using Bytes = std::vector<uint8_t>;

// Reads from `fd` until `count` bytes have come or `timeout_ms` has passed.
Bytes ReadFor(int fd, size_t count, int timeout_ms);
bool WriteAll(int fd, const Bytes& bytes);
Bytes BytesOf(const std::string& text);

// Lists the pty slave "/dev/pts/N" as the scanned port "Test line (pts/N)"
// and returns that name.
std::u16string ListPty(PortList& ports, const std::string& slave_path);

struct Reply {
  Bytes bytes;
  int delay_ms = 0;
};

class Responder {
 public:
  // `answer` sees the bytes received since the last reply and returns the
  // reply once they form a complete request.
  using Answer = std::function<std::optional<Reply>(const Bytes& request)>;

  Responder(int master_fd, Answer answer);
  ~Responder();
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  // A text request is complete at its CR.
  static Answer TextReplies(std::function<Reply(const std::string& command)> reply);

 private:
  void Run();

  int fd;
  Answer answer;
  std::atomic<bool> stop{false};
  std::thread thread;
};

}  // namespace qelmor::testing
