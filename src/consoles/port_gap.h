// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record's notes for a gap in the line: the port's device went away and,
// with reconnect on, came back.

#include <chrono>
#include <string>

namespace qelmor {

// When the device goes and is waited for.
std::u16string PortGoneNote();
// When it is back after `gap`: "串口已重连，中断 5.3 秒/The port is back after a gap of 5.3 s".
std::u16string PortBackNote(std::chrono::milliseconds gap);

}  // namespace qelmor
