// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an exchange came to as the consoles and qelmor-cli see it, and the one
// table that says what each result shows in the window and how qelmor-cli
// reports it.

#include <string>
#include <string_view>

#include "codec/modbus_reply.h"
#include "serial/exchange_result.h"

namespace qelmor {

// Each meaning once: the two exchanges' results side by side.
enum class ExchangeResult {
  kReply,             // character exchange: a reply was read
  kNothingReceived,   // character exchange: written, nothing came
  kWritten,           // hex exchange: written (its reply, if any, is checked apart)
  kWriteFailed,
  kIllegalCharacter,  // character exchange: refused before the line
  kMalformedLength,   // hex exchange: refused before the line
  kIllegalGroup,      // hex exchange: refused before the line
  // hex exchange: an RTU frame, CRC and all, for a Modbus TCP server; refused
  // before the line, as the server would take the CRC for part of the PDU.
  kRtuCrcOnModbusTcp,
};

ExchangeResult ResultOf(TextResult result);
ExchangeResult ResultOf(HexResult result);

// The command went out on the line (whatever came back).
bool WentOnLine(ExchangeResult result);

struct ResultTexts {
  // The window's message, captioned "提示/Hint"; empty when it shows none.
  std::u16string_view message;
  // qelmor-cli's words for it on stderr; empty when it has none of its own
  // (see ProblemOf).
  std::string_view problem;
  int exit_code;
};
const ResultTexts& TextsOf(ExchangeResult result);
// What qelmor-cli says of `result` on stderr: its own words, or else the
// window's message; empty when it says nothing.
std::string ProblemOf(ExchangeResult result);

// qelmor-cli's exit code for a Modbus reply's verdict.
int ExitCodeOf(ReplyVerdict verdict);

enum class PollOutcome;  // consoles/poll_scheduler.h
// qelmor-cli's exit code for a poll's outcome, as for a reply's verdict.
int ExitCodeOf(PollOutcome outcome);

}  // namespace qelmor
