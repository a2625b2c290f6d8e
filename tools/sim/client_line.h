// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line a simulated device is set to (`--line 19200,8E1`) and whether the
// client's side of the pseudo-terminal is set the same: a device on a wrong
// rate or frame hears only noise, so it stays silent.

#include <cstdint>
#include <optional>
#include <string>

namespace qelmor::sim {

enum class LineParity { kNone, kEven, kOdd };

struct DeviceLine {
  uint32_t baud = 9600;
  LineParity parity = LineParity::kNone;
  int stop_bits = 1;
};

// "BAUD,8N1" (parity N, E or O; stop bits 1 or 2); nullopt with `error` set
// for anything else. Only 8 data bits: a pseudo-terminal does not keep the
// data bits a client sets, so no other size could be told apart.
std::optional<DeviceLine> ParseDeviceLine(const std::string& text, std::string& error);

// What the client's side shows. A Linux pseudo-terminal clears the parity
// enable bit a client sets but keeps odd parity; even parity is seen only
// when the client also checks input parity (INPCK, as libmodbus does), so
// without it even and none look the same.
struct ClientLine {
  uint32_t baud = 0;
  bool odd = false;
  bool parity_checked = false;
  int stop_bits = 1;
};

ClientLine ClientLineOf(uint32_t baud, uint32_t cflag, uint32_t iflag);
// Read on the master through termios2; nullopt when it cannot be read.
std::optional<ClientLine> ReadClientLine(int master_fd);

// Whether a device set to `device` hears a client set to `client`.
bool Hears(const DeviceLine& device, const ClientLine& client);

}  // namespace qelmor::sim
