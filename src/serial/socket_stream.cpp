// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/socket_stream.h"

namespace qelmor {

std::string ConnectTimeoutText(std::chrono::milliseconds timeout) {
  return "连接超时/No answer from the server within " + std::to_string(timeout.count() / 1000) +
         " s";
}

std::string StoppedText() {
  return "连接已取消/The connection was given up: the port was closed";
}

std::string UnknownHostText(const std::string& host) {
  return "找不到主机/Unknown host: " + host;
}

}  // namespace qelmor
