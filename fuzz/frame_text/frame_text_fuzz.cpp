// SPDX-License-Identifier: GPL-3.0-or-later
// ParseFrameText on any text. Checks the length rule and that the frame text
// of the parsed bytes parses back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/frame_text.h"
#include "codec/modbus_frame.h"
#include "codec/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text =
      qelmor::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const qelmor::ParsedFrame parsed = qelmor::ParseFrameText(text);
  const size_t length = text.size();
  if (parsed.result == qelmor::FrameParse::kMalformedLength) {
    if (length % 3 != 1 || !parsed.bytes.empty()) std::abort();
    return 0;
  }
  if (length % 3 == 1) std::abort();
  if (parsed.result == qelmor::FrameParse::kNotHex) {
    if (!parsed.bytes.empty()) std::abort();
    return 0;
  }
  if (parsed.result != qelmor::FrameParse::kParsed) std::abort();
  if (parsed.bytes.size() != length / 3 + (length % 3 == 2 ? 1 : 0)) std::abort();

  const std::u16string again = qelmor::FrameText(parsed.bytes.data(), parsed.bytes.size());
  const qelmor::ParsedFrame round_trip = qelmor::ParseFrameText(again);
  if (round_trip.result != qelmor::FrameParse::kParsed || round_trip.bytes != parsed.bytes) std::abort();
  return 0;
}
