// SPDX-License-Identifier: GPL-3.0-or-later
// The fast read of both exchanges: after the write, input is taken as it
// arrives, through the device's blocking wait, and the exchange ends at the
// reply's last byte instead of after the fixed waits.

#include <algorithm>
#include <optional>

#include "codec/frame_text.h"
#include "codec/modbus_frame.h"
#include "codec/modbus_reply.h"
#include "codec/text_reply.h"
#include "serial/char_codes.h"
#include "serial/line_timing.h"
#include "serial/serial_port.h"

namespace qelmor {
namespace {

using std::chrono::milliseconds;

// Rounded up, so a wait never ends just short of its deadline.
milliseconds Left(std::chrono::steady_clock::time_point until,
                  std::chrono::steady_clock::time_point now) {
  return std::chrono::ceil<milliseconds>(until - now);
}

constexpr milliseconds kCancelSlice(10);

}  // namespace

SerialPort::FastReply SerialPort::ReadUntilComplete(std::chrono::steady_clock::time_point write_end,
                                                    const ReplyCompleteRule& complete,
                                                    milliseconds silence, milliseconds limit,
                                                    milliseconds settle) {
  FastReply reply;
  // Once complete, the reply is judged after `settle` with nothing more.
  std::optional<std::chrono::steady_clock::time_point> settled;
  for (;;) {
    const auto now = clock->Now();
    auto until = write_end + (reply.bytes.empty() ? std::min(silence, limit) : limit);
    if (settled) until = std::min(until, *settled);
    if (now >= until || cancel.cancelled()) break;
    // Short slices, so that a Close never waits long for the device.
    const milliseconds slice = std::min(Left(until, now), kCancelSlice);
    if (!device->WaitForInput(slice)) {
      // Back before its time: the device cannot deliver any more.
      if (clock->Now() + milliseconds(1) < now + slice) {
        reply.lost = true;
        break;
      }
      continue;
    }
    const size_t queued = device->QueuedBytes();
    const size_t old_size = reply.bytes.size();
    reply.bytes.resize(old_size + queued);
    const size_t got = queued == 0 ? 0 : device->Read(reply.bytes.data() + old_size, queued);
    reply.bytes.resize(old_size + got);
    if (got == 0) {  // input signalled but none to read: a gone device
      reply.lost = true;
      break;
    }
    ++reply.wakeups;
    const auto arrived = clock->Now();
    reply_time = std::chrono::duration_cast<std::chrono::microseconds>(arrived - write_end);
    if (!complete(reply.bytes)) continue;
    if (settle <= milliseconds(0)) break;
    settled = arrived + settle;
  }
  return reply;
}

bool SerialPort::CutOffByALoss(const FastReply& got, const ReplyCompleteRule& complete) {
  // Bytes that a lost connection or a pulled device left unfinished (a
  // flooding server's, say) are no reply: the exchange heard nothing, and the
  // caller finds the device gone.
  if (!got.lost || complete(got.bytes) || !device->Gone()) return false;
  reply_time.reset();
  return true;
}

TextResult SerialPort::FinishTextFast(std::chrono::steady_clock::time_point write_end,
                               std::u16string& reply, const PollNotifier& notify) {
  const int polls = max_polls;
  if (polls <= 0) return TextResult::kNothingReceived;
  // A silent device is given up at the first look of the fixed waits at the
  // latest; a reply still coming, at the last poll.
  const milliseconds first_look(std::max(first_wait_ms.load(), 0));
  const milliseconds limit =
      first_look + milliseconds(int64_t{std::max(poll_interval_ms.load(), 0)} * polls);
  const FastReply got = ReadUntilComplete(
      write_end, TextReplyComplete, std::min(milliseconds(response_timeout_ms.load()), first_look),
      limit, milliseconds(0));
  if (got.bytes.empty() || CutOffByALoss(got, TextReplyComplete)) return TextResult::kNothingReceived;
  reply.clear();
  for (uint8_t byte : got.bytes) reply.push_back(ReplyCharOfByte(byte));
  if (show_poll_count && notify) notify(got.wakeups);
  return TextResult::kReply;
}

HexResult SerialPort::FinishHexFast(std::chrono::steady_clock::time_point write_end,
                              std::span<const uint8_t> request, std::u16string& reply) {
  // A frame that is not a request has no complete reply: the wait ends it.
  const std::optional<ModbusRequestHead> parts = RecogniseRequest(request);
  const auto complete = [&parts](std::span<const uint8_t> received) {
    return parts && ReplyComplete(*parts, received);
  };
  const milliseconds timeout(response_timeout_ms.load());
  // A long reply at a low rate takes longer than the fixed wait on the wire
  // alone: the bound is the device's time to answer, the reply's wire time
  // and the silence that ends it.
  const milliseconds settle = std::chrono::ceil<milliseconds>(FrameEndSilence(reopen_settings));
  milliseconds limit(kHexReplyWait);
  if (parts) {
    const auto wire =
        std::chrono::ceil<milliseconds>(WireTime(reopen_settings, FullReplyLength(*parts)));
    limit = std::max(limit, timeout + wire + settle);
  }
  const FastReply got = ReadUntilComplete(write_end, complete, timeout, limit, settle);
  if (CutOffByALoss(got, complete)) return HexResult::kWritten;
  if (!got.bytes.empty()) reply = FrameText(got.bytes.data(), got.bytes.size());
  return HexResult::kWritten;
}

}  // namespace qelmor
