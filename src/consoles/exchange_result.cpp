// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/exchange_result.h"

#include <array>

#include "codec/utf8.h"
#include "consoles/console_messages.h"
#include "consoles/exit_codes.h"
#include "consoles/poll_scheduler.h"

namespace qelmor {
namespace {

// In the order of ExchangeResult.
constexpr std::array<ResultTexts, 8> kTexts{{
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
    {kRtuCrcOnModbusTcp, "", exit_code::kMalformedLength},
}};
// The table is indexed by the enum's value, so a result added after kRtuCrcOnModbusTcp without its
// own row stops the build here. This checks the count only, not that each row sits at its
// enumerator's place.
static_assert(static_cast<size_t>(ExchangeResult::kRtuCrcOnModbusTcp) + 1 == kTexts.size());

}  // namespace

// An unlisted value falls out of the switch and gets the same result as kIllegalCharacter, so
// every path returns a result.
ExchangeResult ResultOf(TextResult result) {
  switch (result) {
    case TextResult::kReply:
      return ExchangeResult::kReply;
    case TextResult::kNothingReceived:
      return ExchangeResult::kNothingReceived;
    case TextResult::kWriteFailed:
      return ExchangeResult::kWriteFailed;
    case TextResult::kIllegalCharacter:
      break;
  }
  return ExchangeResult::kIllegalCharacter;
}

// As above: kIllegalGroup and any unlisted value both end after the switch, as kIllegalGroup.
ExchangeResult ResultOf(HexResult result) {
  switch (result) {
    case HexResult::kWritten:
      return ExchangeResult::kWritten;
    case HexResult::kWriteFailed:
      return ExchangeResult::kWriteFailed;
    case HexResult::kMalformedLength:
      return ExchangeResult::kMalformedLength;
    case HexResult::kIllegalGroup:
      break;
  }
  return ExchangeResult::kIllegalGroup;
}

// True only for the three results that mean the port wrote: kReply and kNothingReceived of a
// character exchange, and kWritten of a hex one. Each refusal and a failed write give false.
bool WentOnLine(ExchangeResult result) {
  return result == ExchangeResult::kReply || result == ExchangeResult::kNothingReceived ||
         result == ExchangeResult::kWritten;
}

// There is no bounds check: `result` must be one of the enum's eight values, which the
// static_assert ties to the table's size.
const ResultTexts& TextsOf(ExchangeResult result) {
  return kTexts[static_cast<size_t>(result)];
}

// The CLI's own words come first, so kWriteFailed gives "writing to the port failed".
// kRtuCrcOnModbusTcp has no words of its own, so it gives its window message in UTF-8. kReply has
// neither and gives an empty string.
std::string ProblemOf(ExchangeResult result) {
  const ResultTexts& texts = TextsOf(result);
  if (!texts.problem.empty()) return std::string(texts.problem);
  return ToUtf8(texts.message);
}

// The verdicts the console counts as good exit 0, and that includes an unjudged reply and a
// broadcast. kBad and any unlisted value exit kBadReply.
int ExitCodeOf(ReplyVerdict verdict) {
  switch (verdict) {
    case ReplyVerdict::kGood:
    case ReplyVerdict::kNotJudged:
    case ReplyVerdict::kBroadcast:
      return exit_code::kOk;
    case ReplyVerdict::kNoReply:
      return exit_code::kNothing;
    case ReplyVerdict::kException:
      return exit_code::kException;
    case ReplyVerdict::kBad:
      break;
  }
  return exit_code::kBadReply;
}

// kNone, kGood and any unlisted value all fall through to kOk.
int ExitCodeOf(PollOutcome outcome) {
  switch (outcome) {
    case PollOutcome::kNoReply:
      return exit_code::kNothing;
    case PollOutcome::kException:
      return exit_code::kException;
    case PollOutcome::kBadReply:
      return exit_code::kBadReply;
    case PollOutcome::kNone:
    case PollOutcome::kGood:
      break;
  }
  return exit_code::kOk;
}

}  // namespace qelmor
