// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the register table shows, as text: a poll's heading and status line,
// and the cells of a row. The window puts these into its widgets unchanged.

#include <chrono>
#include <cstddef>
#include <span>
#include <string>

#include "consoles/poll.h"
#include "consoles/poll_scheduler.h"

namespace qelmor {

// Addresses are protocol addresses, or one-based numbers with their area's
// digit, coils' 0 included (00001; 010000 from address 9999 on).
// "Boiler — 从站/Slave 1 · 03 保持寄存器/Holding registers 40001–40010 · 1000 ms",
// the poll named by its place when it has no name; "(停用/off)" at the end
// of a poll that is off.
std::u16string PollHeading(const Poll& poll, size_t index, bool one_based);

// "正常/Good 12 · 无回复/No reply 0 · 异常/Exception 1 · 错误回复/Bad reply 0",
// then "上次回复/Last reply 14:03:07" when one came (`last_reply_clock`
// is its time of day, made by the caller), "滞后/Late 120 ms" when the
// last cycle was late, and what went wrong last when it was not good.
std::u16string PollStatusText(const PollStatus& status, std::u16string_view last_reply_clock);

// Why a poll cannot run, for the table and the edit dialogs; empty when it can.
std::u16string PollProblemText(const PollCheck& check, const Poll& poll);

// "14:03:07.250" for a reply at `reply` on the steady clock, given the
// steady clock and the time of day (ms since midnight) read together now.
std::u16string ClockTextOf(std::chrono::steady_clock::time_point reply,
                           std::chrono::steady_clock::time_point steady_now,
                           std::chrono::milliseconds day_now);

struct RowCells {
  std::u16string address;  // "40001" or "0"; "40001–40002" for a row of several registers
  std::u16string name;
  std::u16string value;  // empty until a reply reached the row
  std::u16string raw;
};
RowCells RowCellTexts(const Poll& poll, const PollRow& row, std::span<const uint16_t> values,
                      bool one_based);

// The rows a poll gets when the user adds a row: the register (or bit)
// after the last row, as uint16 (or a bit), inside the poll when there is room.
PollRow NextRow(const Poll& poll);

}  // namespace qelmor
