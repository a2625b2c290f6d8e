// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/probe_exchange.h"

#include <algorithm>

#include "serial/line_timing.h"

namespace qelmor {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

// An RTU frame is at most 256 bytes.
constexpr size_t kLongestFrame = 256;
constexpr milliseconds kStopSlice(10);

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
    if (stop && stop()) {
      answer.stopped = true;
      break;
    }
    const TimePoint now = clock.Now();
    if (now >= until) break;
    // Whole milliseconds, rounded up, in short slices so a stop is heard.
    const milliseconds slice =
        std::min(std::chrono::ceil<milliseconds>(until - now), kStopSlice);
    if (!device.WaitForInput(slice)) {
      if (clock.Now() + milliseconds(1) < now + slice) {
        answer.lost = true;  // back early with nothing: the device has gone
        break;
      }
      continue;
    }
    const size_t queued = device.QueuedBytes();
    const size_t old_size = answer.bytes.size();
    answer.bytes.resize(old_size + queued);
    const size_t got = queued == 0 ? 0 : device.Read(answer.bytes.data() + old_size, queued);
    answer.bytes.resize(old_size + got);
    if (got == 0) {
      answer.lost = true;
      break;
    }
    const TimePoint arrived = clock.Now();
    answer.reply_time = std::chrono::duration_cast<microseconds>(arrived - heard);
    const std::optional<size_t> whole = length ? length(answer.bytes) : std::nullopt;
    const bool complete = whole && answer.bytes.size() >= *whole;
    until = std::min(limit, arrived + (complete ? silence : microseconds(timeout)));
  }
  return answer;
}

}  // namespace qelmor
