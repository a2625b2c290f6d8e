// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One pseudo-terminal pair: the master stays here, the slave path is what a
// client opens as if it were a serial port.

#include <string>
#include <system_error>

namespace qelmor::sim {

class PseudoTerminal {
 public:
  // Opens a master (raw, so the slave side neither echoes nor translates).
  // Only the master is held: a device holds no client's end of the line, so
  // a client's "who else has the port open" finds nobody. Between two
  // clients the master reads EIO; the line rides that out. On failure
  // is_open() is false and error() says why.
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool is_open() const { return master_fd_ >= 0; }
  std::error_code error() const { return error_; }
  // -1 once hung up (or when the open failed).
  int master_fd() const { return master_fd_; }
  // "/dev/pts/N"; stays as it was after HangUp.
  const std::string& slave_path() const { return slave_path_; }

  // Closes the master now: every client of the slave sees hang-up (POLLHUP,
  // writes fail with EIO). Idempotent.
  void HangUp();

 private:
  void Fail(int err);

  int master_fd_ = -1;
  std::string slave_path_;
  std::error_code error_;
};

}  // namespace qelmor::sim
