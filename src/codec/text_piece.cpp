// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/text_piece.h"

#include <charconv>

namespace qelmor::codec_detail {

std::u16string Mid(const std::u16string& text, int64_t first, int64_t count) {
  const auto length = static_cast<int64_t>(text.size());
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first >= length) return {};
  // Mid("abcdef", 4, 10) keeps the start 4, cuts the count to 2 and gives "ef".
  if (count > length - first) count = length - first;
  return text.substr(static_cast<size_t>(first), static_cast<size_t>(count));
}

std::u16string Right(const std::u16string& text, int64_t width) {
  if (width <= 0) return {};
  // The width is positive here, so the cast to unsigned keeps its value for the comparison with
  // the size.
  if (static_cast<uint64_t>(width) >= text.size()) return text;
  return text.substr(text.size() - static_cast<size_t>(width));
}

std::u16string Widen(std::string_view ascii) {
  // Each byte becomes one 16-bit character of the same value, with no decoding.
  return {ascii.begin(), ascii.end()};
}

namespace {
template <typename T>
std::u16string ToText(T value, int base) {
  // 32 characters hold any 64-bit integer in base 10 or 16 with its sign, so the result always
  // fits and its error is not looked at.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, base);
  return Widen(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}
}  // namespace

// Lower-case digits, with no 0x prefix.
std::u16string Hex(uint64_t value) {
  return ToText(value, 16);
}
std::u16string Decimal(int64_t value) {
  return ToText(value, 10);
}
std::u16string Unsigned(uint64_t value) {
  return ToText(value, 10);
}

}  // namespace qelmor::codec_detail
