// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ports on a serial device server, named by URL: tcp://HOST:PORT (raw TCP,
// the server's line settings are its own) and rfc2217://HOST:PORT (telnet
// with the COM-PORT-OPTION, the line set from here); and a Modbus TCP server,
// modbus-tcp://HOST[:PORT] (port 502 when left out), which takes Modbus
// requests under an MBAP header rather than a serial line's bytes.

#include <cstdint>
#include <optional>
#include <string>

namespace qelmor {

enum class NetworkKind { RawTcp, Rfc2217, ModbusTcp };

struct NetworkPort {
  NetworkKind kind = NetworkKind::RawTcp;
  std::string host;  // a name or an address; an IPv6 address without brackets
  uint16_t port = 0;

  bool operator==(const NetworkPort&) const = default;
};

// The longest host name the resolver takes.
inline constexpr size_t kMaxHostNameLength = 253;

// True when the text names a network port at all (by its scheme, any case),
// whether or not the rest is well formed. Spaces around the text do not count,
// here and below.
bool IsNetworkPortText(const std::u16string& text);

// True when the text names a Modbus TCP server (modbus-tcp://, any case).
bool IsModbusTcpPortText(const std::u16string& text);

// The server a port text names; nullopt for any other text and for a
// network text without a host or a port in 1..65535 (a Modbus TCP server's
// port may be left out). IPv6 addresses go in brackets: tcp://[::1]:4001,
// modbus-tcp://[::1].
std::optional<NetworkPort> ParseNetworkPort(const std::u16string& text);

}  // namespace qelmor
