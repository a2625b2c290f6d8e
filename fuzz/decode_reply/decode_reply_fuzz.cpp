// SPDX-License-Identifier: GPL-3.0-or-later
// DecodeReply in all nine formats (and an unknown index) on any reply text.
// Checks that Data gives the reply back and that every decoded value is
// followed by exactly one space.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/register_format.h"
#include "codec/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using qelmor::RegisterFormat;
  const std::u16string reply =
      qelmor::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int index = 0; index <= qelmor::kRegisterFormatCount; ++index) {
    const auto format = static_cast<RegisterFormat>(index);
    const std::u16string text = qelmor::DecodeReply(format, reply);
    if (format == RegisterFormat::Data || index == qelmor::kRegisterFormatCount) {
      if (text != reply) std::abort();
      continue;
    }
    if (!text.empty() && (text.back() != u' ' || text.front() == u' ')) std::abort();
    if (text.find(u"  ") != std::u16string::npos) std::abort();
  }
  return 0;
}
