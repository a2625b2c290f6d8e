// SPDX-License-Identifier: GPL-3.0-or-later
// The hex exchange on a Modbus TCP server: the frame's unit id and PDU go out
// under an MBAP header, and the reply is the frame that carries the same
// transaction id. A late reply to an earlier request is skipped, never taken
// for this one.

#include <algorithm>
#include <vector>

#include "codec/frame_text.h"
#include "codec/mbap.h"
#include "codec/modbus_frame.h"
#include "serial/serial_port.h"

namespace qelmor {

HexResult SerialPort::SendMbap(std::span<const uint8_t> unit_pdu, std::u16string& reply) {
  const uint16_t transaction = next_transaction;
  const std::optional<std::vector<uint8_t>> frame = MbapFrame(transaction, unit_pdu);
  if (!frame) return HexResult::kMalformedLength;
  ++next_transaction;  // wraps to 0 after 65535, as the field does
  sent_frame = FrameText(frame->data(), frame->size());
  if (!device->Write(frame->data(), frame->size())) return HexResult::kWriteFailed;
  const auto write_end = clock->Now();

  // The frames are walked as they arrive, each byte once: stale frames are
  // passed over for good, only an unfinished one is looked at again.
  size_t walked = 0;
  MbapScan found;
  const auto complete = [&](std::span<const uint8_t> received) {
    found = ScanForReply(received.subspan(walked), transaction);
    found.begin += walked;
    if (found.state == MbapState::Reply) found.end += walked;
    if (found.state == MbapState::Incomplete) walked = found.begin;
    return found.state != MbapState::Incomplete;
  };
  // The frame's length says where it ends: no silence to wait for. The
  // fixed wait stays the bound, and the fast read's time-out when it is longer.
  const std::chrono::milliseconds wait(kHexReplyWait);
  const std::chrono::milliseconds timeout(response_timeout_ms.load());
  const FastReply got = fast_read
                            ? ReadUntilComplete(write_end, complete, timeout,
                                                std::max(wait, timeout), std::chrono::milliseconds(0))
                            : ReadUntilComplete(write_end, complete, wait, wait,
                                                std::chrono::milliseconds(0));
  const std::span<const uint8_t> bytes(got.bytes);
  std::span<const uint8_t> taken;
  switch (found.state) {
    case MbapState::Reply:
      taken = bytes.subspan(found.begin, found.end - found.begin);
      break;
    case MbapState::Broken:
      taken = bytes.subspan(found.begin);
      break;
    case MbapState::Incomplete:
      // What a lost connection cut off is no reply; nor is the start of
      // another transaction's frame.
      if (!(got.lost && device->Gone()) && walked < bytes.size() &&
          !IsStaleStart(bytes.subspan(walked), transaction)) {
        taken = bytes.subspan(walked);
      }
      break;
  }
  if (taken.empty()) {
    reply_time.reset();
    return HexResult::kWritten;
  }
  reply = FrameText(taken.data(), taken.size());
  return HexResult::kWritten;
}

}  // namespace qelmor
