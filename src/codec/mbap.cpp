// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/mbap.h"

#include "codec/frame_text.h"
#include "codec/modbus_frame.h"

namespace qelmor {
namespace {

// Modbus words are big-endian: the high byte comes first.
uint16_t Word(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

void PutWord(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

}  // namespace

std::optional<std::vector<uint8_t>> MbapFrame(uint16_t transaction,
                                              std::span<const uint8_t> unit_pdu) {
  // These bounds are the ones MbapHeader::sound checks, so a frame built here scans as sound.
  if (unit_pdu.size() < kMinUnitPdu || unit_pdu.size() > kMaxUnitPdu) return std::nullopt;
  std::vector<uint8_t> frame;
  frame.reserve(kMbapPrefix + unit_pdu.size());
  PutWord(frame, transaction);
  PutWord(frame, 0);
  // For example the unit id and PDU 01 03 00 00 00 02 get length 6 and make a 12-byte frame.
  PutWord(frame, static_cast<uint16_t>(unit_pdu.size()));
  frame.insert(frame.end(), unit_pdu.begin(), unit_pdu.end());
  return frame;
}

std::optional<MbapHeader> ReadMbapHeader(std::span<const uint8_t> bytes) {
  if (bytes.size() < kMbapPrefix) return std::nullopt;
  return MbapHeader{Word(bytes, 0), Word(bytes, 2), Word(bytes, 4)};
}

MbapScan ScanForReply(std::span<const uint8_t> received, uint16_t transaction) {
  MbapScan scan;
  size_t at = 0;
  for (;;) {
    // Set before each header so that an Incomplete scan points at the unfinished frame; once every
    // frame has been consumed it equals received.size().
    scan.begin = at;
    const std::optional<MbapHeader> header = ReadMbapHeader(received.subspan(at));
    if (!header) return scan;
    // The length of an unsound header cannot be trusted, so the scan cannot step past it and stops
    // here.
    if (!header->sound()) {
      scan.state = MbapState::Broken;
      return scan;
    }
    // The frame's header is here but its body is only partly received.
    if (received.size() - at < header->frame_size()) return scan;
    if (header->transaction == transaction) {
      scan.state = MbapState::Reply;
      scan.end = at + header->frame_size();
      return scan;
    }
    ++scan.stale;
    // A sound frame is at least eight bytes long, so each pass moves forward and the loop ends.
    at += header->frame_size();
  }
}

bool IsStaleStart(std::span<const uint8_t> rest, uint16_t transaction) {
  // The transaction id is the first word, so two bytes are enough to tell a stale reply before its
  // header is whole; a single byte tells nothing.
  return rest.size() >= 2 && Word(rest, 0) != transaction;
}

std::vector<uint8_t> WithCrc(std::span<const uint8_t> unit_pdu) {
  std::vector<uint8_t> frame(unit_pdu.begin(), unit_pdu.end());
  frame.resize(frame.size() + 2);
  AppendCrc(frame.data(), static_cast<uint16_t>(unit_pdu.size()));
  return frame;
}

std::vector<uint8_t> WithoutCrc(std::span<const uint8_t> rtu) {
  if (rtu.size() < 2) return {};
  return {rtu.begin(), rtu.end() - 2};
}

// A unit id and PDU that already end in a CRC matching a whole recognised request.
bool CarriesRtuCrc(std::span<const uint8_t> unit_pdu) {
  return RecogniseRequest(unit_pdu).has_value();
}

MbapUnwrapped UnwrapMbapReply(std::span<const uint8_t> sent, std::span<const uint8_t> reply) {
  const std::optional<MbapHeader> asked = ReadMbapHeader(sent);
  const std::optional<MbapHeader> header = ReadMbapHeader(reply);
  // Fewer than six bytes, or a header with no unit id after it, is a length fault.
  if (!header || reply.size() == kMbapPrefix) return {{}, ReplyFault::kWrongLength};
  // The transaction is compared only when `sent` has a readable header.
  if (header->protocol != 0 || (asked && header->transaction != asked->transaction)) {
    return {{}, ReplyFault::kBadHeader};
  }
  if (header->frame_size() != reply.size()) return {{}, ReplyFault::kWrongLength};
  // The CRC is computed here, so the RTU check that follows always finds it matching and judges
  // only slave, function, length, byte count and echo.
  return {WithCrc(reply.subspan(kMbapPrefix)), ReplyFault::kNone};
}

ReplyCheck CheckMbapReply(std::span<const uint8_t> sent, std::span<const uint8_t> reply) {
  const std::optional<MbapHeader> asked = ReadMbapHeader(sent);
  // A `sent` with no header gives an empty request, which RecogniseRequest never accepts, so the
  // reply is then judged as unmatched.
  const std::vector<uint8_t> request =
      asked ? WithCrc(sent.subspan(kMbapPrefix)) : std::vector<uint8_t>{};
  const std::u16string request_text = FrameText(request.data(), request.size());
  // With nothing received CheckFrameReply decides, giving Broadcast for a write to unit 0.
  if (reply.empty()) return CheckFrameReply(request_text, u"");
  const MbapUnwrapped answer = UnwrapMbapReply(sent, reply);
  if (answer.fault != ReplyFault::kNone) return {ReplyVerdict::kBad, 0, answer.fault};
  return CheckFrameReply(request_text, FrameText(answer.rtu.data(), answer.rtu.size()));
}

}  // namespace qelmor
