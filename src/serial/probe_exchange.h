// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One request and its reply, timed by the wire alone, for probing a line
// whose devices are unknown: the request's wire time at the line's rate, the
// response time-out for a device to start answering, and the silence that
// ends a frame. Nothing waits longer, so a scan of many silent addresses
// takes what the line physically needs.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "serial/clock.h"
#include "serial/serial_device.h"

namespace qelmor {

// The whole length of the reply whose first bytes are `received`, once they
// say it; nullopt while they do not.
using ReplyLengthRule = std::function<std::optional<size_t>(std::span<const uint8_t>)>;

struct ProbeAnswer {
  std::vector<uint8_t> bytes;  // empty when nothing came
  // From the request's end on the wire to the reply's last byte.
  std::optional<std::chrono::microseconds> reply_time;
  bool write_failed = false;
  bool lost = false;     // the device can deliver no more (gone)
  bool stopped = false;  // `stop` said so
};

// What a probe that hears nothing takes on the wire: the request, the
// time-out, then the silence that ends a frame before the next request.
std::chrono::microseconds ProbeWireBudget(const LineSettings& line, size_t request_length,
                                          std::chrono::milliseconds timeout);

// Purges, writes `request` and collects the reply. The reply must start
// within `timeout` (plus the frame-end silence) of the request's end on the
// wire, which is no earlier than its wire time after the write began (a
// pseudo-terminal or a buffering adapter takes it at once). It ends once
// `length` says it is whole and a frame-end silence has passed; a reply not
// yet whole is given `timeout` between bytes, bounded by the longest frame's
// wire time. `stop` is asked between the device's short waits.
ProbeAnswer ProbeExchange(SerialDevice& device, Clock& clock, const LineSettings& line,
                          std::span<const uint8_t> request, std::chrono::milliseconds timeout,
                          const ReplyLengthRule& length, const StopCheck& stop);

// The same on a Modbus TCP server, where the frame's own length says where it
// ends and there is no wire to time: `unit_pdu` (unit id and PDU) goes out
// under an MBAP header with `transaction`, and the reply is the frame of that
// transaction. Frames of other transactions (late replies to earlier probes)
// are passed over; a header that is not Modbus TCP ends the probe with no
// reply. The reply must start within `timeout` of the write, and each further
// piece within `timeout` of the one before. `bytes` holds the reply's unit id
// and PDU.
ProbeAnswer MbapProbeExchange(SerialDevice& device, Clock& clock, std::span<const uint8_t> unit_pdu,
                              uint16_t transaction, std::chrono::milliseconds timeout,
                              const StopCheck& stop);

}  // namespace qelmor
