// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace qelmor::sim {

PseudoTerminal::PseudoTerminal() {
  master_fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_fd_ < 0) {
    Fail(errno);
    return;
  }
  if (grantpt(master_fd_) != 0 || unlockpt(master_fd_) != 0) {
    Fail(errno);
    return;
  }
  char name[128];
  if (ptsname_r(master_fd_, name, sizeof name) != 0) {
    Fail(errno);
    return;
  }
  slave_path_ = name;

  // The termios of a pty pair live on the slave side; setting them through
  // the master makes the line raw for every client until one changes it.
  termios tio{};
  if (tcgetattr(master_fd_, &tio) != 0) {
    Fail(errno);
    return;
  }
  cfmakeraw(&tio);
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  if (tcsetattr(master_fd_, TCSANOW, &tio) != 0) {
    Fail(errno);
    return;
  }
}

PseudoTerminal::~PseudoTerminal() {
  HangUp();
}

void PseudoTerminal::HangUp() {
  if (master_fd_ >= 0) close(master_fd_);
  master_fd_ = -1;
}

void PseudoTerminal::Fail(int err) {
  error_ = std::error_code(err, std::generic_category());
  HangUp();
}

}  // namespace qelmor::sim
