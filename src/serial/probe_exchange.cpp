// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/probe_exchange.h"

#include <algorithm>

#include "codec/mbap.h"
#include "serial/line_timing.h"

namespace qelmor {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

// An RTU frame is at most 256 bytes.
constexpr size_t kLongestFrame = 256;
constexpr milliseconds kStopSlice(10);

// One short wait for input before `until`. kEnded (with `answer` marked) when
// the probe is over for good: stopped, or the device gone.
enum class Waited { kInput, kNothingYet, kTimeUp, kEnded };
Waited WaitSlice(SerialDevice& device, Clock& clock, TimePoint until, const StopCheck& stop,
                 ProbeAnswer& answer) {
  if (stop && stop()) {
    answer.stopped = true;
    return Waited::kEnded;
  }
  const TimePoint now = clock.Now();
  if (now >= until) return Waited::kTimeUp;
  // Whole milliseconds, rounded up, in short slices so a stop is heard.
  const milliseconds slice = std::min(std::chrono::ceil<milliseconds>(until - now), kStopSlice);
  if (device.WaitForInput(slice)) return Waited::kInput;
  if (clock.Now() + milliseconds(1) < now + slice) {
    answer.lost = true;  // back early with nothing: the device has gone
    return Waited::kEnded;
  }
  return Waited::kNothingYet;
}

// Appends what is queued; false (and `answer` marked lost) when the device
// said input was there and then gave none.
bool TakeQueued(SerialDevice& device, std::vector<uint8_t>& bytes, ProbeAnswer& answer) {
  const size_t queued = device.QueuedBytes();
  const size_t old_size = bytes.size();
  bytes.resize(old_size + queued);
  const size_t got = queued == 0 ? 0 : device.Read(bytes.data() + old_size, queued);
  bytes.resize(old_size + got);
  if (got == 0) answer.lost = true;
  return got != 0;
}

}  // namespace

microseconds ProbeWireBudget(const LineSettings& line, size_t request_length,
                             milliseconds timeout) {
  return WireTime(line, request_length) + timeout + FrameEndSilence(line);
}

ProbeAnswer ProbeExchange(SerialDevice& device, Clock& clock, const LineSettings& line,
                          std::span<const uint8_t> request, milliseconds timeout,
                          const ReplyLengthRule& length, const StopCheck& stop) {
  ProbeAnswer answer;
  device.Purge();
  const TimePoint start = clock.Now();
  if (!device.Write(request.data(), request.size())) {
    answer.write_failed = true;
    return answer;
  }
  const microseconds silence = FrameEndSilence(line);
  const TimePoint heard = std::max(clock.Now(), start + WireTime(line, request.size()));
  const TimePoint limit = heard + timeout + WireTime(line, kLongestFrame) + silence;
  TimePoint until = heard + timeout + silence;
  for (;;) {
    const Waited waited = WaitSlice(device, clock, until, stop, answer);
    if (waited == Waited::kEnded || waited == Waited::kTimeUp) break;
    if (waited == Waited::kNothingYet) continue;
    if (!TakeQueued(device, answer.bytes, answer)) break;
    const TimePoint arrived = clock.Now();
    // A line faster than its rate (a pseudo-terminal) can answer before the
    // request would have crossed the wire: no negative time.
    answer.reply_time =
        std::max(microseconds(0), std::chrono::duration_cast<microseconds>(arrived - heard));
    const std::optional<size_t> whole = length ? length(answer.bytes) : std::nullopt;
    const bool complete = whole && answer.bytes.size() >= *whole;
    until = std::min(limit, arrived + (complete ? silence : microseconds(timeout)));
  }
  return answer;
}

ProbeAnswer MbapProbeExchange(SerialDevice& device, Clock& clock, std::span<const uint8_t> unit_pdu,
                              uint16_t transaction, milliseconds timeout, const StopCheck& stop) {
  ProbeAnswer answer;
  const std::optional<std::vector<uint8_t>> frame = MbapFrame(transaction, unit_pdu);
  device.Purge();
  if (!frame || !device.Write(frame->data(), frame->size())) {
    answer.write_failed = true;
    return answer;
  }
  const TimePoint sent = clock.Now();
  // Only the unfinished frame is kept: whole stale frames are dropped as
  // they are walked, so a server that floods holds no more than one frame.
  std::vector<uint8_t> pending;
  TimePoint until = sent + timeout;
  for (;;) {
    const Waited waited = WaitSlice(device, clock, until, stop, answer);
    if (waited == Waited::kEnded || waited == Waited::kTimeUp) break;
    if (waited == Waited::kNothingYet) continue;
    if (!TakeQueued(device, pending, answer)) break;
    const TimePoint arrived = clock.Now();
    const MbapScan scan = ScanForReply(pending, transaction);
    if (scan.state == MbapState::Reply) {
      answer.bytes.assign(pending.begin() + static_cast<ptrdiff_t>(scan.begin + kMbapPrefix),
                          pending.begin() + static_cast<ptrdiff_t>(scan.end));
      answer.reply_time = std::chrono::duration_cast<microseconds>(arrived - sent);
      break;
    }
    // Not Modbus TCP: no frame can be told in what follows.
    if (scan.state == MbapState::Broken) break;
    pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(scan.begin));
    // A reply under way is given the time-out for its next piece; stale
    // frames give the probe no more time than it had.
    if (!pending.empty() && !IsStaleStart(pending, transaction)) {
      until = std::max(until, arrived + timeout);
    }
  }
  return answer;
}

}  // namespace qelmor
