// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/exchange_result.h"

#include <gtest/gtest.h>

#include <string>

#include "consoles/console_messages.h"
#include "consoles/exit_codes.h"

namespace qelmor {
namespace {

// What each result shows and how qelmor-cli exits with it: scripts rely on
// the codes, users on the texts.
TEST(ExchangeResult, EachResultHasItsMessageAndExitCode) {
  // One row per ExchangeResult: whether the exchange put bytes on the line, the message shown for
  // it, and the exit code qelmor-cli ends with.
  struct Case {
    ExchangeResult result;
    bool went_on_line;
    std::u16string_view message;
    int exit_code;
  };
  for (const Case& c : {
           // Results that reached the line carry no message. kNothingReceived still exits 1, so a
           // script can tell silence from a reply.
           Case{ExchangeResult::kReply, true, u"", 0},
           Case{ExchangeResult::kNothingReceived, true, u"", 1},
           Case{ExchangeResult::kWritten, true, u"", 0},
           Case{ExchangeResult::kWriteFailed, false, kTransmissionFailed, 5},
           Case{ExchangeResult::kIllegalCharacter, false, kIllegalCharacters, 4},
           Case{ExchangeResult::kMalformedLength, false, kErrorSendingData, 3},
           Case{ExchangeResult::kIllegalGroup, false, kIllegalGroups, 4},
       }) {
    // The loop body is shared by every row, so the enum's number tells which row failed.
    SCOPED_TRACE(static_cast<int>(c.result));
    EXPECT_EQ(WentOnLine(c.result), c.went_on_line);
    EXPECT_EQ(TextsOf(c.result).message, c.message);
    EXPECT_EQ(TextsOf(c.result).exit_code, c.exit_code);
    // Whatever qelmor-cli does not print as a reply, it says why.
    EXPECT_EQ(TextsOf(c.result).problem.empty(), c.exit_code == exit_code::kOk);
  }
}

// A TextResult and a HexResult with the same name map to the same ExchangeResult. A failed write
// from either therefore exits 5 in the table above.
TEST(ExchangeResult, EachExchangeResultKeepsItsMeaning) {
  EXPECT_EQ(ResultOf(TextResult::kReply), ExchangeResult::kReply);
  EXPECT_EQ(ResultOf(TextResult::kNothingReceived), ExchangeResult::kNothingReceived);
  EXPECT_EQ(ResultOf(TextResult::kWriteFailed), ExchangeResult::kWriteFailed);
  EXPECT_EQ(ResultOf(TextResult::kIllegalCharacter), ExchangeResult::kIllegalCharacter);
  EXPECT_EQ(ResultOf(HexResult::kWritten), ExchangeResult::kWritten);
  EXPECT_EQ(ResultOf(HexResult::kWriteFailed), ExchangeResult::kWriteFailed);
  EXPECT_EQ(ResultOf(HexResult::kMalformedLength), ExchangeResult::kMalformedLength);
  EXPECT_EQ(ResultOf(HexResult::kIllegalGroup), ExchangeResult::kIllegalGroup);
}

// Verdicts with nothing wrong exit 0, including a broadcast and a reply that was not judged.
// Silence shares code 1 with kNothingReceived, while an exception reply and a bad reply each get
// their own code.
TEST(ExchangeResult, AModbusVerdictHasItsExitCode) {
  struct Case {
    ReplyVerdict verdict;
    int exit_code;
  };
  for (const Case& c : {Case{ReplyVerdict::kGood, 0}, Case{ReplyVerdict::kNotJudged, 0},
                        Case{ReplyVerdict::kBroadcast, 0}, Case{ReplyVerdict::kNoReply, 1},
                        Case{ReplyVerdict::kException, 7}, Case{ReplyVerdict::kBad, 8}}) {
    EXPECT_EQ(ExitCodeOf(c.verdict), c.exit_code) << static_cast<int>(c.verdict);
  }
}

}  // namespace
}  // namespace qelmor
