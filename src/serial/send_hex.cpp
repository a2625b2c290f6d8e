// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include "codec/frame_text.h"
#include "codec/modbus_frame.h"
#include "serial/serial_port.h"

namespace qelmor {

int SerialPort::SendHex(std::u16string frame, std::u16string& reply) {
  std::lock_guard lock(device_mutex);
  // Stale input and unsent output go first, even when the text is refused.
  device->Purge();
  reply_time.reset();

  const ParsedFrame parsed = ParseFrameText(frame);
  if (parsed.code != 1) return parsed.code;
  if (!device->Write(parsed.bytes.data(), parsed.bytes.size())) return 0;
  const auto write_end = clock->Now();
  if (fast_read) return FinishHexFast(write_end, parsed.bytes, reply);

  if (!Wait(kHexReplyWait)) return 1;
  const size_t queued = device->QueuedBytes();
  if (queued == 0) return 1;
  reply_time = std::chrono::duration_cast<std::chrono::microseconds>(clock->Now() - write_end);

  std::vector<uint8_t> in(queued);
  const size_t got = device->Read(in.data(), queued);
  reply = FrameText(in.data(), got);
  return 1;
}

}  // namespace qelmor
