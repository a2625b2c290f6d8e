// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include "serial/char_codes.h"
#include "serial/serial_port.h"

namespace qelmor {

TextResult SerialPort::SendText(std::u16string command, std::u16string& reply) {
  return SendText(std::move(command), reply, poll_notifier);
}

TextResult SerialPort::SendText(std::u16string command, std::u16string& reply,
                         const PollNotifier& notify) {
  std::lock_guard lock(device_mutex);
  // Stale input and unsent output go first, even when the command is refused.
  device->Purge();
  reply_time.reset();

  const size_t n = command.size();
  std::vector<uint8_t> wire(n + 1);
  bool ok = true;
  for (size_t i = 0; i < n; ++i) {
    wire[i] = CharToByte(command, i, ok);
    if (!ok) return TextResult::kIllegalCharacter;
  }
  wire[n] = 0x0D;
  if (!device->Write(wire.data(), wire.size())) return TextResult::kWriteFailed;
  const auto write_end = clock->Now();
  if (fast_read) return FinishTextFast(write_end, reply, notify);

  // A cancelled wait ends the exchange as if nothing had come.
  if (!Wait(first_wait_ms)) return TextResult::kNothingReceived;
  const int poll_limit = max_polls;
  if (poll_limit <= 0) return TextResult::kNothingReceived;

  // Poll until two looks in a row see the same queue length; a queue still
  // empty at the first look ends at once with no poll counted.
  size_t previous = 0;
  size_t queued = 0;
  int polls = 0;
  auto last_growth = write_end;
  for (;;) {
    queued = device->QueuedBytes();
    if (queued != previous) last_growth = clock->Now();
    if (!Wait(poll_interval_ms)) return TextResult::kNothingReceived;
    if (queued == previous) break;
    previous = queued;
    ++polls;
    if (polls >= poll_limit) break;
  }
  if (queued == 0) return TextResult::kNothingReceived;
  reply_time = std::chrono::duration_cast<std::chrono::microseconds>(last_growth - write_end);

  std::vector<uint8_t> in(queued);
  const size_t got = device->Read(in.data(), queued);
  reply.clear();
  for (size_t i = 0; i < got; ++i) reply.push_back(ReplyCharOfByte(in[i]));

  if (show_poll_count && notify) notify(polls);
  return TextResult::kReply;
}

}  // namespace qelmor
