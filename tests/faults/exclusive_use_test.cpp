// SPDX-License-Identifier: GPL-3.0-or-later
// A port held elsewhere cannot be opened a second time, whoever holds it:
// another process of ours, a shell's flock, or a second port object in this
// process. The holder keeps working throughout. flock keeps root out too.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fault_support.h"

extern char** environ;

namespace qelmor::testing {
namespace {

class ExclusiveUse : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(line.is_open());
    line.AddCharacterDevice(0x01, "7017");
    ASSERT_TRUE(line.Start());
    ASSERT_TRUE(OpenOnLine(*holder, line));
  }

  // The holder's exchange still gets the module's answer.
  void ExpectHolderWorks() {
    std::u16string reply;
    EXPECT_EQ(holder->SendText(u"$01M", reply), TextResult::kReply);
    EXPECT_EQ(reply, u"!017017\r");
  }

  // Waits for `pid` to end, at most `ms`; kills it if it does not.
  static int Reap(pid_t pid, int ms) {
    int status = 0;
    for (int waited = 0; waited < ms; waited += 10) {
      if (waitpid(pid, &status, WNOHANG) == pid) return status;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }

  sim::SimulatedLine line;
  std::unique_ptr<SerialPort> holder = MakePort();
};

TEST_F(ExclusiveUse, AnotherProcessOfOursGetsTheOpenFailure) {
  ExpectHolderWorks();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A second qelmor on the same port: Open must fail as busy.
    auto second = MakePort();
    const bool opened = OpenOnLine(*second, line);
    _exit(!opened && second->last_open_error() == OpenError::kBusy ? 0 : 1);
  }
  const int status = Reap(child, 10000);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the second open did not fail as busy";
  ExpectHolderWorks();
}

TEST_F(ExclusiveUse, ASecondPortObjectInThisProcessGetsTheOpenFailure) {
  auto second = MakePort();
  EXPECT_FALSE(OpenOnLine(*second, line));
  EXPECT_EQ(second->last_open_error(), OpenError::kBusy);
  EXPECT_FALSE(second->opened);
  ExpectHolderWorks();
  // Once the holder lets go, the other opens.
  holder->Close();
  EXPECT_TRUE(OpenOnLine(*second, line));
}

TEST_F(ExclusiveUse, APortLockedByAShellStaysClosedUntilReleased) {
  holder->Close();
  // flock(1) holds the lock while its command runs; the command says so and
  // then waits for its standard input to close.
  int out[2];
  int in[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(in), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string path = line.device_path();
  const char* argv[] = {"flock", "-x", path.c_str(), "sh", "-c", "echo held; cat >/dev/null",
                        nullptr};
  pid_t shell = -1;
  const int spawned =
      posix_spawnp(&shell, "flock", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  ASSERT_EQ(spawned, 0) << "flock(1) is not installed";

  char said[5] = {};
  size_t got = 0;
  for (int tries = 0; tries < 100 && got < 4; ++tries) {
    pollfd ready{out[0], POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    const ssize_t n = read(out[0], said + got, 4 - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(out[0]);
  EXPECT_STREQ(said, "held");

  EXPECT_FALSE(OpenOnLine(*holder, line));
  EXPECT_EQ(holder->last_open_error(), OpenError::kBusy);

  close(in[1]);  // the command ends, flock lets go
  const int status = Reap(shell, 10000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_TRUE(OpenOnLine(*holder, line));
  ExpectHolderWorks();
}

}  // namespace
}  // namespace qelmor::testing
