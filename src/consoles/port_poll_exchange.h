// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The polls' exchange on a real port: the hex-frame exchange, always with
// the fast read (a reply ends at its last byte; a silent device is given up
// after the port's response time-out), whatever the consoles use. On a
// Modbus TCP server the request goes under an MBAP header and the reply comes
// back as the RTU frame the polls' reply check reads.

#include "consoles/poll_scheduler.h"

namespace qelmor {

class SerialPort;

class PortPollExchange : public PollExchange {
 public:
  explicit PortPollExchange(SerialPort& port) : port(port) {}
  // On the thread that runs the port's exchanges (its worker), so a poll
  // never overlaps a console's exchange.
  PollAnswer Exchange(std::span<const uint8_t> request) override;

 private:
  SerialPort& port;
};

}  // namespace qelmor
