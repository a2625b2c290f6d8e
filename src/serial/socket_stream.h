// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A connected TCP stream to a port server, with every wait bounded. POSIX
// sockets and Winsock sit behind it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "serial/serial_device.h"

namespace qelmor {

class SocketStream {
 public:
  virtual ~SocketStream() = default;
  // Sends the whole buffer within `timeout`; false when the link failed or
  // the time ran out.
  virtual bool Send(const uint8_t* data, size_t count, std::chrono::milliseconds timeout) = 0;
  // Waits up to `timeout` (0: not at all) for bytes, then takes what has
  // arrived, at most `count`. -1 once the server has closed the link or it
  // failed.
  virtual long Receive(uint8_t* data, size_t count, std::chrono::milliseconds timeout) = 0;
};

// Connects to `host`:`port` within `timeout`, giving up early when `stop`
// says so; null when it cannot, with the reason in words (bilingual, UTF-8)
// in `error`.
std::unique_ptr<SocketStream> ConnectTcp(const std::string& host, uint16_t port,
                                         std::chrono::milliseconds timeout, std::string& error,
                                         const StopCheck& stop = {});

// How long a connect waits between two looks at its StopCheck.
inline constexpr std::chrono::milliseconds kStopCheckSlice{50};
// Runs `wait_until` (true when what it waits for came) in slices up to
// `deadline`, giving up early when `stop` says so: the connect's wait on
// both systems.
bool WaitInSlices(std::chrono::steady_clock::time_point deadline, const StopCheck& stop,
                  const std::function<bool(std::chrono::steady_clock::time_point)>& wait_until);
// The words for a connect given up because the port was closed.
std::string StoppedText();

// The words for a connection that timed out, shared by both systems.
std::string ConnectTimeoutText(std::chrono::milliseconds timeout);
// The words for a host name that does not resolve.
std::string UnknownHostText(const std::string& host);

}  // namespace qelmor
