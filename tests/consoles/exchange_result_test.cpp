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
  struct Case {
    ExchangeResult result;
    bool went_on_line;
    std::u16string_view message;
    int exit_code;
  };
  for (const Case& c : {
           Case{ExchangeResult::Reply, true, u"", 0},
           Case{ExchangeResult::NothingReceived, true, u"", 1},
           Case{ExchangeResult::Written, true, u"", 0},
           Case{ExchangeResult::WriteFailed, false, kTransmissionFailed, 5},
           Case{ExchangeResult::IllegalCharacter, false, kIllegalCharacters, 4},
           Case{ExchangeResult::MalformedLength, false, kErrorSendingData, 3},
           Case{ExchangeResult::IllegalGroup, false, kIllegalGroups, 4},
       }) {
    SCOPED_TRACE(static_cast<int>(c.result));
    EXPECT_EQ(WentOnLine(c.result), c.went_on_line);
    EXPECT_EQ(TextsOf(c.result).message, c.message);
    EXPECT_EQ(TextsOf(c.result).exit_code, c.exit_code);
    // Whatever qelmor-cli does not print as a reply, it says why.
    EXPECT_EQ(TextsOf(c.result).problem.empty(), c.exit_code == exit_code::kOk);
  }
}

TEST(ExchangeResult, EachExchangeResultKeepsItsMeaning) {
  EXPECT_EQ(ResultOf(TextResult::Reply), ExchangeResult::Reply);
  EXPECT_EQ(ResultOf(TextResult::NothingReceived), ExchangeResult::NothingReceived);
  EXPECT_EQ(ResultOf(TextResult::WriteFailed), ExchangeResult::WriteFailed);
  EXPECT_EQ(ResultOf(TextResult::IllegalCharacter), ExchangeResult::IllegalCharacter);
  EXPECT_EQ(ResultOf(HexResult::Written), ExchangeResult::Written);
  EXPECT_EQ(ResultOf(HexResult::WriteFailed), ExchangeResult::WriteFailed);
  EXPECT_EQ(ResultOf(HexResult::MalformedLength), ExchangeResult::MalformedLength);
  EXPECT_EQ(ResultOf(HexResult::IllegalGroup), ExchangeResult::IllegalGroup);
}

TEST(ExchangeResult, AModbusVerdictHasItsExitCode) {
  struct Case {
    ReplyVerdict verdict;
    int exit_code;
  };
  for (const Case& c : {Case{ReplyVerdict::Good, 0}, Case{ReplyVerdict::NotJudged, 0},
                        Case{ReplyVerdict::Broadcast, 0}, Case{ReplyVerdict::NoReply, 1},
                        Case{ReplyVerdict::Exception, 7}, Case{ReplyVerdict::Bad, 8}}) {
    EXPECT_EQ(ExitCodeOf(c.verdict), c.exit_code) << static_cast<int>(c.verdict);
  }
}

}  // namespace
}  // namespace qelmor
