// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When a character-protocol reply is whole: its device ends it with a CR.

#include <cstdint>
#include <span>

namespace qelmor {

inline bool TextReplyComplete(std::span<const uint8_t> received) {
  return !received.empty() && received.back() == 0x0D;
}

}  // namespace qelmor
