// SPDX-License-Identifier: GPL-3.0-or-later
// What a Modbus TCP server sends back, whatever it is. Input: the request's
// transaction id (2 bytes, big-endian), the length n of its unit id and PDU
// (1 byte), those n bytes, then the bytes received. Checks that the walk over
// the received bytes stays inside them, that a reply it finds is one whole
// sound frame of the request's transaction, that the frames it skips are whole
// and of other transactions, and that judging any reply never fails.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "codec/mbap.h"
#include "codec/modbus_reply.h"

namespace {
void Require(bool condition) {
  if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const auto transaction = static_cast<uint16_t>(data[0] << 8 | data[1]);
  const size_t pdu_size = data[2];
  if (size < 3 + pdu_size) return 0;
  const std::span<const uint8_t> unit_pdu(data + 3, pdu_size);
  const std::span<const uint8_t> received(data + 3 + pdu_size, size - 3 - pdu_size);

  const qelmor::MbapScan scan = qelmor::ScanForReply(received, transaction);
  Require(scan.begin <= received.size());
  // Every skipped frame is whole, sound and of another transaction.
  size_t at = 0;
  for (size_t k = 0; k < scan.stale; ++k) {
    const auto header = qelmor::ReadMbapHeader(received.subspan(at));
    Require(header && header->sound() && header->transaction != transaction);
    at += header->frame_size();
    Require(at <= scan.begin);
  }
  Require(at == scan.begin);
  if (scan.state == qelmor::MbapState::Reply) {
    Require(scan.begin < scan.end && scan.end <= received.size());
    const auto header = qelmor::ReadMbapHeader(received.subspan(scan.begin));
    Require(header && header->sound() && header->transaction == transaction);
    Require(header->frame_size() == scan.end - scan.begin);
  }
  (void)qelmor::IsStaleStart(received.subspan(scan.begin), transaction);

  if (const auto sent = qelmor::MbapFrame(transaction, unit_pdu)) {
    Require(sent->size() == qelmor::kMbapPrefix + pdu_size);
    const qelmor::ReplyCheck check = qelmor::CheckMbapReply(*sent, received);
    Require(!received.empty() || check.verdict == qelmor::ReplyVerdict::kNoReply ||
            check.verdict == qelmor::ReplyVerdict::kBroadcast);
  } else {
    Require(pdu_size < qelmor::kMinUnitPdu || pdu_size > qelmor::kMaxUnitPdu);
  }
  // An RTU frame made of the unit id and PDU loses exactly its CRC again.
  const std::vector<uint8_t> rtu = qelmor::WithCrc(unit_pdu);
  Require(qelmor::WithoutCrc(rtu) == std::vector<uint8_t>(unit_pdu.begin(), unit_pdu.end()));
  return 0;
}
