// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/exchange_result.h"

#include <array>

#include "consoles/console_messages.h"
#include "consoles/exit_codes.h"

namespace qelmor {
namespace {

// In the order of ExchangeResult.
constexpr std::array<ResultTexts, 7> kTexts{{
    {u"", "", exit_code::kOk},
    {u"", "nothing received", exit_code::kNothing},
    {u"", "", exit_code::kOk},
    {kTransmissionFailed, "writing to the port failed", exit_code::kPortFailed},
    {kIllegalCharacters,
     "illegal character in the command (allowed: printable ASCII except & ' ( ) * = @ \\ ^ _ ` ~)",
     exit_code::kIllegalInput},
    {kErrorSendingData,
     "malformed frame length (groups of two hex digits and a separator, e.g. \"01 03 00 00 00 01 "
     "84 0a\")",
     exit_code::kMalformedLength},
    {kIllegalGroups, "a group of the frame is not a hex number", exit_code::kIllegalInput},
}};
static_assert(static_cast<size_t>(ExchangeResult::IllegalGroup) + 1 == kTexts.size());

}  // namespace

ExchangeResult ResultOf(TextResult result) {
  switch (result) {
    case TextResult::Reply:
      return ExchangeResult::Reply;
    case TextResult::NothingReceived:
      return ExchangeResult::NothingReceived;
    case TextResult::WriteFailed:
      return ExchangeResult::WriteFailed;
    case TextResult::IllegalCharacter:
      break;
  }
  return ExchangeResult::IllegalCharacter;
}

ExchangeResult ResultOf(HexResult result) {
  switch (result) {
    case HexResult::Written:
      return ExchangeResult::Written;
    case HexResult::WriteFailed:
      return ExchangeResult::WriteFailed;
    case HexResult::MalformedLength:
      return ExchangeResult::MalformedLength;
    case HexResult::IllegalGroup:
      break;
  }
  return ExchangeResult::IllegalGroup;
}

bool WentOnLine(ExchangeResult result) {
  return result == ExchangeResult::Reply || result == ExchangeResult::NothingReceived ||
         result == ExchangeResult::Written;
}

const ResultTexts& TextsOf(ExchangeResult result) {
  return kTexts[static_cast<size_t>(result)];
}

int ExitCodeOf(ReplyVerdict verdict) {
  switch (verdict) {
    case ReplyVerdict::Good:
    case ReplyVerdict::NotJudged:
    case ReplyVerdict::Broadcast:
      return exit_code::kOk;
    case ReplyVerdict::NoReply:
      return exit_code::kNothing;
    case ReplyVerdict::Exception:
      return exit_code::kException;
    case ReplyVerdict::Bad:
      break;
  }
  return exit_code::kBadReply;
}

}  // namespace qelmor
