// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a register table row's value back: which rows can be written, the
// request that writes a row's registers or its coil, and whether the device's
// acknowledgement answers that request.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "consoles/poll.h"
#include "consoles/poll_scheduler.h"

namespace qelmor {

// Holding registers (polls of function 3) and coils (function 1) can be
// written; input registers and discrete inputs cannot.
bool RowWritable(const Poll& poll);

// "输入寄存器是只读的/Input registers are read-only" and the like; empty for
// a writable poll.
std::u16string ReadOnlyText(const Poll& poll);

// The request that writes `words` (RegisterWidth of the row, from
// EncodeValue) to the row: function 5 for a coil, 6 for one register unless
// the poll writes multiple, 16 otherwise. Empty for a poll that is not writable.
std::vector<uint8_t> RowWriteRequest(const Poll& poll, const PollRow& row,
                                     std::span<const uint16_t> words);

struct WriteOutcome {
  bool ok = false;
  std::u16string message;  // what went wrong, for the user; empty when ok
};

// Judges the answer to a write request: a good acknowledgement echoes the
// address and value (5, 6) or the address and quantity (15, 16); an
// exception is named; no reply, a bad reply or a line that failed say so.
WriteOutcome JudgeWrite(std::span<const uint8_t> request, const PollAnswer& answer);

}  // namespace qelmor
