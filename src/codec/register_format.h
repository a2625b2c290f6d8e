// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The nine data formats in which the Modbus console shows a reply.

#include <string>
#include <string_view>

namespace qelmor {

enum class RegisterFormat : int {
  Data = 0,        // the reply text as received
  Hex = 1,         // 2 bytes a value
  Dec = 2,         // 2 bytes
  FloatingPt = 3,  // 4 bytes
  Long = 4,        // 4 bytes
  Long64 = 5,      // 8 bytes
  ULong = 6,       // 4 bytes, printed signed like Long
  Int = 7,         // 2 bytes
  UInt = 8,        // 2 bytes
};

inline constexpr int kRegisterFormatCount = 9;

// The format list's entry text, "原始数据/Data" ... "无符号整数/UINT".
std::u16string_view RegisterFormatName(RegisterFormat format);

// What the Modbus console shows for `reply` (frame text) in `format`:
// Data (and any index outside 0..8) gives the reply unchanged; the others the
// decoded values, each followed by one space. The byte count c is byte 2,
// the data bytes follow it; pieces beyond the text's end read as 0, and so do
// the bytes a short last value lacks. A count of 0 or below gives "".
std::u16string DecodeReply(RegisterFormat format, const std::u16string& reply);

}  // namespace qelmor
