// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Port servers for tests, on the loopback address: a free port, whether a
// server listens on it, and a server program run for one test.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qelmor::test {

// A loopback port nobody listens on just now.
inline uint16_t FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// Whether a server has bound `port`, found without connecting: socat serves
// one connection only, and a probe would use it up.
inline bool Listening(uint16_t port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool taken = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0;
  close(s);
  return taken;
}

// A server program run for one test, listening on `port` when the
// constructor returns (or after 4 s), killed at its end.
class Server {
 public:
  Server(std::vector<std::string> argv, uint16_t port) {
    pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::vector<char*> args;
      for (std::string& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    for (int i = 0; i < 200 && !Listening(port); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~Server() { Kill(); }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  void Kill() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }

 private:
  pid_t pid = -1;
};

// socat passing raw TCP on `port` to `device`, one connection.
inline std::unique_ptr<Server> RawTcpServer(uint16_t port, const std::string& device) {
  return std::make_unique<Server>(
      std::vector<std::string>{"socat",
                               "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr",
                               "OPEN:" + device + ",rawer"},
      port);
}

}  // namespace qelmor::test
