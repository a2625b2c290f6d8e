// SPDX-License-Identifier: GPL-3.0-or-later
// qelmor-sim as a user runs it: a child process, its stdout, stdin and signals.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "pty_client.h"

// Declared here so posix_spawn can pass the test's own environment on to the child unchanged.
extern char** environ;

namespace qelmor::sim::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Runs the simulator binary with the given arguments, holding the write end of its stdin and the
// read end of its stdout; a child that is still running when the object goes away is killed and
// reaped.
class SimProcess {
 public:
  // If either pipe cannot be made, pid_ stays -1 and started() reports false. The pipes are
  // O_CLOEXEC, so only the two descriptors that dup2 places on 0 and 1 reach the program.
  explicit SimProcess(std::vector<std::string> args) {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The program path becomes argv[0]; the char pointers point into args, which outlives the
    // posix_spawn call.
    args.insert(args.begin(), QELMOR_SIM_PROGRAM);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the child's stdout writer, or ReadAll would never see end
    // of file after the child exits.
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }

  // SIGKILL and then waitpid, so no zombie is left behind; Wait sets pid_ to -1 once it has reaped
  // the child, so the kill is skipped.
  ~SimProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    CloseStdin();
    if (stdout_ >= 0) close(stdout_);
  }

  // Only says that the spawn succeeded, not that the program accepted its arguments.
  bool started() const { return pid_ > 0; }

  // Everything the program writes to stdout until it closes it or `timeout`.
  std::string ReadAll(milliseconds timeout = milliseconds(5000)) {
    std::string text;
    // The timeout applies to each poll, not to the total, so output that keeps trickling in can
    // make this run longer than `timeout`.
    while (ReadSome(text, timeout)) {
    }
    return text;
  }

  // The first line of stdout, without its newline.
  std::string ReadLine(milliseconds timeout = milliseconds(5000)) {
    std::string text;
    // Reads one byte at a time, so nothing after the first newline is taken from the pipe and lost
    // with this local string.
    while (text.find('\n') == std::string::npos && ReadSome(text, timeout, 1)) {
    }
    // On timeout or end of file, any partial text is returned as it is.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  void Send(std::string_view line) {
    // A failing ASSERT here leaves only Send, not the calling test.
    ASSERT_EQ(write(stdin_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }

  // Gives the child end of file on stdin; the -1 makes a second call, including the one in the
  // destructor, do nothing.
  void CloseStdin() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
  }

  void Signal(int sig) { kill(pid_, sig); }

  // The exit status, or -1 when the program does not end within `timeout`.
  int Wait(milliseconds timeout = milliseconds(5000)) {
    const auto end = Clock::now() + timeout;
    int status = 0;
    while (Clock::now() < end) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        // A child killed by a signal reports 128 plus its number, as shells do: SIGKILL (9) gives
        // 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(milliseconds(10));
    }
    return -1;
  }

 private:
  // One poll and at most one read of min(max, 4096) bytes; false on timeout, poll error, end of
  // file or read error.
  bool ReadSome(std::string& text, milliseconds timeout, std::size_t max = 4096) {
    pollfd p{stdout_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout.count())) != 1) return false;
    char buffer[4096];
    const ssize_t n = read(stdout_, buffer, std::min(max, sizeof buffer));
    if (n <= 0) return false;
    text.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
};

// The test's pid in the name keeps parallel runs from sharing a path.
std::string TempLinkPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("qelmor-sim-test-") + std::to_string(getpid()) + "-" + name))
      .string();
}

TEST(QelmorSimProgram, ServesTheDefaultDevicesUntilStdinEnds) {
  SimProcess sim({"--stdin"});
  ASSERT_TRUE(sim.started());
  // The program's first stdout line is the slave path of its pseudo-terminal.
  const std::string path = sim.ReadLine();
  ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
  PtyClient client(path);
  ASSERT_TRUE(client.ok());
  ASSERT_TRUE(client.Write("$01M\r"));
  EXPECT_EQ(client.ReadLine(), "!017017\r");
  // Function 3 at address 1 reads one register from 0; the 7-byte reply is address, function, byte
  // count 2, two data bytes and the CRC.
  ASSERT_TRUE(client.Write(WithCrc({1, 3, 0x00, 0x00, 0x00, 0x01})));
  EXPECT_EQ(client.Read(7), WithCrc({1, 3, 2, 0x00, 0x00}));
  // With --stdin, end of input ends the program with status 0.
  sim.CloseStdin();
  EXPECT_EQ(sim.Wait(), 0);
}

TEST(QelmorSimProgram, TakesDevicesLinkAndRunTimeFaults) {
  const std::string link = TempLinkPath("link");
  // "05:7060" makes a character device at 05 named 7060; "a" makes one at 0A that answers with
  // 7017.
  SimProcess sim({"--char", "05:7060", "--char", "a", "--modbus", "3", "--delay", "1", "--link",
                  link, "--stdin"});
  ASSERT_TRUE(sim.started());
  const std::string path = sim.ReadLine();
  EXPECT_EQ(std::filesystem::read_symlink(link).string(), path);
  PtyClient client(link);
  ASSERT_TRUE(client.ok());
  // Address 01 is expected to stay silent here, so the first line read is the reply from 05.
  ASSERT_TRUE(client.Write("$01M\r$05M\r$0AM\r"));
  EXPECT_EQ(client.ReadLine(), "!057060\r");
  EXPECT_EQ(client.ReadLine(), "!0A7017\r");
  ASSERT_TRUE(client.Write(WithCrc({3, 4, 0x00, 0x01, 0x00, 0x01})));
  EXPECT_EQ(client.Read(7), WithCrc({3, 4, 2, 0x80, 0x01}));

  // The unknown command and the empty line must not stop the program; "partial=3" is expected to
  // cut replies to 3 bytes, as the loop below checks.
  sim.Send("bogus\n\npartial=3\n");
  std::string reply;
  const auto end = Clock::now() + milliseconds(5000);
  // The stdin command takes effect at some later moment, so the request is repeated until a cut
  // reply arrives or 5 s pass.
  while (Clock::now() < end && reply != "!05") {
    ASSERT_TRUE(client.Write("$05M\r"));
    reply = ToText(client.ReadFor(milliseconds(50)));
  }
  EXPECT_EQ(reply, "!05");

  // "hangup" closes the line: the client sees POLLHUP, the program exits 0 and removes its link.
  sim.Send("hangup\n");
  pollfd p{client.fd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1);
  EXPECT_TRUE(p.revents & POLLHUP);
  EXPECT_EQ(sim.Wait(), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(link));
}

TEST(QelmorSimProgram, EndsCleanlyOnSigterm) {
  const std::string link = TempLinkPath("sigterm");
  SimProcess sim({"--modbus", "7", "--link", link});
  ASSERT_TRUE(sim.started());
  // Waiting for the path line first makes sure the link exists before the signal is sent.
  ASSERT_FALSE(sim.ReadLine().empty());
  ASSERT_TRUE(std::filesystem::is_symlink(link));
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.Wait(), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(link));
}

// Each bad argument set must produce no stdout and exit status 2; ReadAll returns once the child
// closes stdout.
TEST(QelmorSimProgram, RefusesBadArgumentsAndNeverReplacesAFile) {
  const std::vector<std::vector<std::string>> bad = {
      {"--char", "G1"},      {"--char", "123"},   {"--char", "01:70\r17"},
      {"--modbus", "0"},     {"--modbus", "248"}, {"--fault", "explode"},
      {"--fault", "hangup"}, {"--delay", "-5"},   {"--frobnicate"}};
  for (const auto& args : bad) {
    SimProcess sim(args);
    ASSERT_TRUE(sim.started());
    EXPECT_EQ(sim.ReadAll(), "") << args[0];
    EXPECT_EQ(sim.Wait(), 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
  }

  // An existing regular file at the link path must make the program fail with status 1 and leave
  // the file in place.
  const std::string file = TempLinkPath("file");
  { std::ofstream(file) << "keep me"; }
  SimProcess sim({"--link", file});
  EXPECT_EQ(sim.Wait(), 1);
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  std::filesystem::remove(file);
}

TEST(QelmorSimProgram, HelpDocumentsDevicesAndFaults) {
  SimProcess sim({"--help"});
  const std::string help = sim.ReadAll();
  EXPECT_EQ(sim.Wait(), 0);
  for (const char* word : {"--char", "--modbus", "--delay", "--fault", "--link", "--stdin",
                           "garbage-only=N", "sequence=MIN:MAX", "hangup", "/dev/pts/"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace qelmor::sim::testing
