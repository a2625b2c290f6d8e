// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/pseudo_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace qelmor::sim {
namespace {

// O_NOCTTY keeps the test process from taking the slave as its controlling terminal.
TEST(PseudoTerminal, BytesCrossBothWaysWithoutEchoOrTranslation) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.is_open()) << pty.error().message();
  EXPECT_EQ(pty.slave_path().rfind("/dev/pts/", 0), 0u);

  int client = open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(client, 0);
  const char request[] = "$01M\r\n";
  // The CR LF pair tests that no translation happens on the way in: all 6 bytes must reach the
  // master unchanged.
  ASSERT_EQ(write(client, request, 6), 6);

  char got[16] = {};
  pollfd p{pty.master_fd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  ASSERT_EQ(read(pty.master_fd(), got, sizeof got), 6);
  EXPECT_EQ(std::memcmp(got, request, 6), 0);

  const char reply[] = "!017017\r";
  // The reply crosses the other way, master to slave, and must arrive as the same 8 bytes.
  ASSERT_EQ(write(pty.master_fd(), reply, 8), 8);
  p = {client, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  ASSERT_EQ(read(client, got, sizeof got), 8);
  EXPECT_EQ(std::memcmp(got, reply, 8), 0);
  // Nothing came back to the master: the line does not echo.
  p = {pty.master_fd(), POLLIN, 0};
  // A 50 ms poll that finds nothing shows that the slave did not echo the reply back.
  EXPECT_EQ(poll(&p, 1, 50), 0);
  close(client);
}

TEST(PseudoTerminal, HangUpIsSeenByTheClient) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.is_open());
  int client = open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(client, 0);
  // HangUp is expected to close the master, so master_fd() then reads -1.
  pty.HangUp();
  EXPECT_EQ(pty.master_fd(), -1);
  pollfd p{client, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  EXPECT_TRUE(p.revents & POLLHUP);
  errno = 0;
  // After hang-up, the client's writes fail with EIO.
  EXPECT_EQ(write(client, "x", 1), -1);
  EXPECT_EQ(errno, EIO);
  // A second HangUp must be harmless.
  pty.HangUp();
  close(client);
}

TEST(PseudoTerminal, TheNextClientIsHeardAfterOneLeaves) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.is_open());
  int client = open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(client, 0);
  close(client);
  // Only the master is held, so between clients it reads hang-up (EIO);
  // the next client is heard all the same.
  client = open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(client, 0);
  ASSERT_EQ(write(client, "$01M\r", 5), 5);
  char got[8] = {};
  size_t total = 0;
  // Up to 100 polls of 20 ms each; reads may fail or return pieces, so bytes are added up until
  // all 5 are in.
  for (int i = 0; i < 100 && total < 5; ++i) {
    pollfd p{pty.master_fd(), POLLIN, 0};
    // The poll result is ignored, and the read that follows decides.
    poll(&p, 1, 20);
    const ssize_t n = read(pty.master_fd(), got + total, sizeof got - total);
    if (n > 0) total += static_cast<size_t>(n);
  }
  EXPECT_EQ(std::string(got, total), "$01M\r");
  close(client);
}

}  // namespace
}  // namespace qelmor::sim
