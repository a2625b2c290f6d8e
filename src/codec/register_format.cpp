// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/register_format.h"

#include <array>
#include <cstdint>
#include <vector>

#include "codec/number_text.h"
#include "codec/text_piece.h"

namespace qelmor {

namespace {
constexpr std::array<std::u16string_view, kRegisterFormatCount> kNames = {
    u"原始数据/Data",      u"16进制/HEX",  u"10进制/DEC",
    u"浮点数/Floating PT", u"长整数/LONG", u"64位长整数/64_LONG",
    u"无符号长整数/ULONG", u"整数/INT",    u"无符号整数/UINT",
};

// Byte k of a reply text stands at characters 3k and 3k + 1; a piece beyond
// the end reads as 0, and only the low 8 bits of what it parses to count.
uint8_t ReplyByte(const std::u16string& reply, int64_t k) {
  bool ok = true;  // the flag is not examined: an illegal piece gives 0
  const int32_t value = ParseField(codec_detail::Mid(reply, 3 * k, 2), 16, ok);
  return static_cast<uint8_t>(value & 0xFF);
}

int BytesPerValue(RegisterFormat format) {
  switch (format) {
    case RegisterFormat::FloatingPt:
    case RegisterFormat::Long:
    case RegisterFormat::ULong:
      return 4;
    case RegisterFormat::Long64:
      return 8;
    default:
      return 2;
  }
}

std::u16string ValueText(RegisterFormat format, const std::vector<uint8_t>& b, size_t at) {
  const auto reg = [&](size_t k) { return (unsigned{b[at + 2 * k]} << 8) | b[at + 2 * k + 1]; };
  switch (format) {
    case RegisterFormat::Hex:
      return FormatPadded(static_cast<int>(reg(0)), 4, 16);
    case RegisterFormat::Dec:
      return FormatPadded(static_cast<int>(reg(0)), 5, 10);
    case RegisterFormat::FloatingPt:
      return WordsToFloatText(static_cast<int>(reg(1)), static_cast<int>(reg(0)));
    case RegisterFormat::Long:
    case RegisterFormat::ULong:
      // "%ld" of a 32-bit long: both print signed.
      return codec_detail::Decimal(static_cast<int32_t>(reg(0) | (reg(1) << 16)));
    case RegisterFormat::Long64:
      return WordsToInt64Text(reg(0), reg(1), reg(2), reg(3));
    case RegisterFormat::Int:
      return codec_detail::Decimal(static_cast<int16_t>(reg(0)));
    default:
      return codec_detail::Unsigned(reg(0));
  }
}
}  // namespace

std::u16string_view RegisterFormatName(RegisterFormat format) {
  const auto index = static_cast<int>(format);
  if (index < 0 || index >= kRegisterFormatCount) return {};
  return kNames[static_cast<size_t>(index)];
}

std::u16string DecodeReply(RegisterFormat format, const std::u16string& reply) {
  const auto index = static_cast<int>(format);
  if (format == RegisterFormat::Data || index < 0 || index >= kRegisterFormatCount) return reply;

  // The byte count can parse negative ("-f"): no data bytes then.
  bool ok = true;
  const int64_t count = ParseField(codec_detail::Mid(reply, 6, 2), 16, ok);
  if (count <= 0) return {};

  const int64_t per_value = BytesPerValue(format);
  const int64_t values = (count + per_value - 1) / per_value;
  // The data bytes, then zeros: the byte after the data and any byte a short
  // last value lacks count as 0.
  std::vector<uint8_t> bytes(static_cast<size_t>(values * per_value + 1), 0);
  for (int64_t i = 0; i < count; ++i) bytes[static_cast<size_t>(i)] = ReplyByte(reply, 3 + i);
  if (per_value == 2 && count % 2 == 1) {
    // An odd last byte becomes the low byte of a last register.
    bytes[static_cast<size_t>(count)] = bytes[static_cast<size_t>(count - 1)];
    bytes[static_cast<size_t>(count - 1)] = 0;
  }

  std::u16string text;
  for (int64_t v = 0; v < values; ++v) {
    text += ValueText(format, bytes, static_cast<size_t>(v * per_value));
    text += u' ';
  }
  return text;
}

}  // namespace qelmor
