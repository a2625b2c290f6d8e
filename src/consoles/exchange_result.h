// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an exchange came to as the consoles and qelmor-cli see it, and the one
// table that says what each result shows in the window and how qelmor-cli
// reports it.

#include <string_view>

#include "codec/modbus_reply.h"
#include "serial/exchange_result.h"

namespace qelmor {

// Each meaning once: the two exchanges' results side by side.
enum class ExchangeResult {
  Reply,             // character exchange: a reply was read
  NothingReceived,   // character exchange: written, nothing came
  Written,           // hex exchange: written (its reply, if any, is checked apart)
  WriteFailed,
  IllegalCharacter,  // character exchange: refused before the line
  MalformedLength,   // hex exchange: refused before the line
  IllegalGroup,      // hex exchange: refused before the line
};

ExchangeResult ResultOf(TextResult result);
ExchangeResult ResultOf(HexResult result);

// The command went out on the line (whatever came back).
bool WentOnLine(ExchangeResult result);

struct ResultTexts {
  // The window's message, captioned "提示/Hint"; empty when it shows none.
  std::u16string_view message;
  // qelmor-cli's words for it on stderr; empty when it has none.
  std::string_view problem;
  int exit_code;
};
const ResultTexts& TextsOf(ExchangeResult result);

// qelmor-cli's exit code for a Modbus reply's verdict.
int ExitCodeOf(ReplyVerdict verdict);

}  // namespace qelmor
