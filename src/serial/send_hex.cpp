// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include "codec/frame_text.h"
#include "codec/modbus_frame.h"
#include "codec/modbus_reply.h"
#include "serial/line_timing.h"
#include "serial/serial_port.h"

namespace qelmor {
namespace {

// Whether `got`, read after the fixed wait, is the start of the reply to
// `request` that the wait itself cut off: the reply's wire time and the time
// the device is given to start answering (the fast read's time-out) do not
// fit into the wait.
bool CutByTheWait(std::span<const uint8_t> request, std::span<const uint8_t> got,
                  const LineSettings& line, std::chrono::milliseconds answer_time) {
  const std::optional<ModbusRequestHead> parts = RecogniseRequest(request);
  if (!parts || !IsReplyStart(*parts, got)) return false;
  return answer_time + WireTime(line, FullReplyLength(*parts)) >
         std::chrono::milliseconds(SerialPort::kHexReplyWait);
}

}  // namespace

HexResult SerialPort::SendHex(std::u16string frame, std::u16string& reply) {
  std::lock_guard lock(device_mutex);
  // Stale input and unsent output go first, even when the text is refused.
  device->Purge();
  reply_time.reset();
  reply_cut_short = false;
  sent_frame.clear();

  const ParsedFrame parsed = ParseFrameText(frame);
  if (parsed.result == FrameParse::kMalformedLength) return HexResult::kMalformedLength;
  if (parsed.result == FrameParse::kNotHex) return HexResult::kIllegalGroup;
  if (mbap_framing) return SendMbap(parsed.bytes, reply);
  if (!device->Write(parsed.bytes.data(), parsed.bytes.size())) return HexResult::kWriteFailed;
  const auto write_end = clock->Now();
  if (fast_read) return FinishHexFast(write_end, parsed.bytes, reply);

  if (!Wait(kHexReplyWait)) return HexResult::kWritten;
  const size_t queued = device->QueuedBytes();
  if (queued == 0) return HexResult::kWritten;
  reply_time = std::chrono::duration_cast<std::chrono::microseconds>(clock->Now() - write_end);

  std::vector<uint8_t> in(queued);
  const size_t got = device->Read(in.data(), queued);
  in.resize(got);
  reply_cut_short = CutByTheWait(parsed.bytes, in, reopen_settings,
                                 std::chrono::milliseconds(response_timeout_ms.load()));
  reply = FrameText(in.data(), got);
  return HexResult::kWritten;
}

}  // namespace qelmor
