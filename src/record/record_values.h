// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values of one reply, as the CSV columns and the chart's series take
// them: the decoded values of a Modbus reply, or the signed numbers of a
// character reply such as ">+01.234-05.678+00.000".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelmor {

enum class ValueKind : unsigned char {
  kNone,           // raw reply text: no values
  kDecimalWords,   // decoded text "v v v ", each value a decimal number
  kHexWords,       // decoded text "000A 000B ", each value hexadecimal
  kSignedNumbers,  // a character reply: each number begins with + or -
};

// The value kind of a Modbus reply shown in format `format_index` (-1: none).
ValueKind ModbusValueKind(int format_index);

// The values' texts, as they stand in the reply.
std::vector<std::u16string_view> ReplyValues(ValueKind kind, std::u16string_view reply);

// The number a value text stands for; nothing for a text that is not one.
std::optional<double> ValueNumber(ValueKind kind, std::u16string_view value);

}  // namespace qelmor
