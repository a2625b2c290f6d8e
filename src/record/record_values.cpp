// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/record_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "codec/register_format.h"

namespace qelmor {

namespace {

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

}  // namespace

ValueKind ModbusValueKind(int format_index) {
  // Format 0, -1 and anything past the format table give no values. Among the rest, only Hex is
  // read as hexadecimal.
  if (format_index <= 0 || format_index >= kRegisterFormatCount) return ValueKind::kNone;
  return static_cast<RegisterFormat>(format_index) == RegisterFormat::Hex
             ? ValueKind::kHexWords
             : ValueKind::kDecimalWords;
}

std::vector<std::u16string_view> ReplyValues(ValueKind kind, std::u16string_view reply) {
  std::vector<std::u16string_view> values;
  if (kind == ValueKind::kDecimalWords || kind == ValueKind::kHexWords) {
    size_t i = 0;
    while (i < reply.size()) {
      while (i < reply.size() && reply[i] == u' ') ++i;
      const size_t start = i;
      while (i < reply.size() && reply[i] != u' ') ++i;
      // Leading, repeated and trailing spaces give no empty value. For example, "12 -3  7 " gives
      // 12, -3 and 7.
      if (i > start) values.push_back(reply.substr(start, i - start));
    }
  } else if (kind == ValueKind::kSignedNumbers) {
    // A sign followed by digits with at most one point: "+01.234", "-5".
    size_t i = 0;
    while (i < reply.size()) {
      // A sign with no digit after it, or any other character, moves on by one. For example,
      // ">+01.234-05.678" gives +01.234 and -05.678, because the second sign ends the first
      // number.
      const bool sign = reply[i] == u'+' || reply[i] == u'-';
      size_t j = i + 1;
      bool digits = false, point = false;
      for (; sign && j < reply.size(); ++j) {
        if (IsDigit(reply[j])) {
          digits = true;
        } else if (reply[j] == u'.' && !point) {
          point = true;
        } else {
          break;
        }
      }
      if (sign && digits) {
        values.push_back(reply.substr(i, j - i));
        i = j;
      } else {
        ++i;
      }
    }
  }
  return values;
}

std::optional<double> ValueNumber(ValueKind kind, std::u16string_view value) {
  if (value.empty() || value.size() > 40) return std::nullopt;
  char text[48];
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] > 0x7f) return std::nullopt;
    text[i] = static_cast<char>(value[i]);
  }
  text[value.size()] = '\0';
  // from_chars: the locale the window sets must not change the decimal point.
  const char* first = text[0] == '+' ? text + 1 : text;
  // from_chars accepts a '-' but not a '+', so a leading plus was skipped: "+01.234" parses as
  // 1.234.
  const char* last = text + value.size();
  double number = 0;
  if (kind == ValueKind::kHexWords) {
    std::uint64_t word = 0;
    const auto [end, error] = std::from_chars(first, last, word, 16);
    // The whole text must parse. For example, "000A" gives 10, while "00G1" stops at G and is
    // refused.
    if (error != std::errc() || end != last) return std::nullopt;
    number = static_cast<double>(word);
  } else {
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end != last) return std::nullopt;
  }
  // Texts that parse to infinity or NaN are refused.
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

}  // namespace qelmor
