// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Modbus TCP framing: the MBAP header (transaction id, protocol 0, length,
// unit id) in front of a PDU, and finding the reply to a request among the
// frames a server sends. The unit id and PDU are the same bytes as an RTU
// frame without its CRC, so the RTU rules judge them once a CRC is added.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "codec/modbus_reply.h"

namespace qelmor {

// The port of a Modbus TCP server when none is given.
inline constexpr uint16_t kModbusTcpPort = 502;
// Transaction id (2), protocol id (2), length (2); the unit id follows.
inline constexpr size_t kMbapPrefix = 6;
// The length field counts the unit id and a PDU of at most 253 bytes.
inline constexpr size_t kMaxUnitPdu = 254;
// A unit id and a function code at least.
inline constexpr size_t kMinUnitPdu = 2;

// The frame for `unit_pdu` (unit id, then the PDU): the MBAP header with
// `transaction`, protocol 0 and the length, then those bytes. Nullopt when
// `unit_pdu` is shorter than kMinUnitPdu or longer than kMaxUnitPdu.
std::optional<std::vector<uint8_t>> MbapFrame(uint16_t transaction,
                                              std::span<const uint8_t> unit_pdu);

// What the header at the start of `bytes` says, once its six bytes are there.
struct MbapHeader {
  uint16_t transaction = 0;
  uint16_t protocol = 0;
  uint16_t length = 0;  // the bytes after the header's six: unit id and PDU
  // A length the protocol allows and protocol 0: the frame's end can be trusted.
  bool sound() const {
    return protocol == 0 && length >= kMinUnitPdu && length <= kMaxUnitPdu;
  }
  size_t frame_size() const { return kMbapPrefix + length; }
};
std::optional<MbapHeader> ReadMbapHeader(std::span<const uint8_t> bytes);

// How far the bytes received after a request have come.
enum class MbapState {
  Incomplete,  // no whole reply yet: more may come
  Reply,       // the reply to the request is whole at [begin, end)
  Broken,      // a header that is not Modbus TCP at `begin`: its end cannot be told
};

struct MbapScan {
  MbapState state = MbapState::Incomplete;
  size_t begin = 0;
  size_t end = 0;
  // Whole frames of other transactions (stale replies of earlier requests),
  // skipped before `begin`.
  size_t stale = 0;
};

// Walks the frames in `received` from its start: a whole frame of another
// transaction is stale and skipped; the first whole frame of `transaction`
// is the reply. With Incomplete, `begin` is where the unfinished frame starts
// (received.size() when none has).
MbapScan ScanForReply(std::span<const uint8_t> received, uint16_t transaction);

// True when the unfinished bytes `rest` (what ScanForReply left at `begin`)
// already name another transaction: the start of a stale reply, never taken
// for this one.
bool IsStaleStart(std::span<const uint8_t> rest, uint16_t transaction);

// The RTU frame of the same unit id and PDU: `unit_pdu` with its CRC, so the
// RTU rules (RecogniseRequest, CheckReply, the nine formats) judge it.
std::vector<uint8_t> WithCrc(std::span<const uint8_t> unit_pdu);
// `rtu` without its last two bytes (the CRC); empty when it is shorter.
std::vector<uint8_t> WithoutCrc(std::span<const uint8_t> rtu);

// True when `unit_pdu` is a whole RTU request with its CRC (see
// RecogniseRequest): a frame meant for a serial line, whose CRC a Modbus TCP
// server would read as part of the PDU.
bool CarriesRtuCrc(std::span<const uint8_t> unit_pdu);

// A received Modbus TCP reply as the RTU rules read it: its unit id and PDU
// with a CRC added; or, when its MBAP header is not the request's `sent`
// (protocol, transaction id) or its length field is not the frame's, what
// is wrong with it (kBadHeader, kWrongLength) and no frame.
struct MbapUnwrapped {
  std::vector<uint8_t> rtu;
  ReplyFault fault = ReplyFault::kNone;
};
MbapUnwrapped UnwrapMbapReply(std::span<const uint8_t> sent, std::span<const uint8_t> reply);

// The reply `reply` (a frame as received) to the frame `sent`, both with
// their MBAP headers: a header that is not the request's (protocol, transaction
// id) is BadHeader, a length field that is not the frame's WrongLength; then
// unit id and PDU as CheckReply judges them, with no CRC to check. Nothing
// received is NoReply, or Broadcast for a write to unit 0.
ReplyCheck CheckMbapReply(std::span<const uint8_t> sent, std::span<const uint8_t> reply);

}  // namespace qelmor
