// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A serial port on a device server across the network, behind the same
// SerialDevice as a local port: tcp://HOST:PORT passes bytes as they are,
// rfc2217://HOST:PORT also sets the server's line and purges its buffers
// through the telnet COM-PORT-OPTION. A Modbus TCP server
// (modbus-tcp://HOST[:PORT]) is a raw connection as well; the MBAP framing
// is the exchange's (SerialPort::SendMbap). The queued-byte count is what has
// arrived on the socket; no call waits longer than its bound.

#include <chrono>
#include <memory>

#include "serial/serial_device.h"

namespace qelmor {

struct NetworkWaits {
  std::chrono::milliseconds connect{5000};
  // For the server's answer to the option, to each line setting and to a
  // purge.
  std::chrono::milliseconds answer{3000};
};

std::unique_ptr<SerialDevice> MakeNetworkSerialDevice(NetworkWaits waits = {});

}  // namespace qelmor
