// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/character_console.h"

#include <gtest/gtest.h>

#include "consoles/console_messages.h"
#include "fake_line.h"

namespace qelmor {
namespace {

using testing::FakeLine;
using testing::FixedTime;
using testing::OpenFakePort;

class CharacterConsoleTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
  std::unique_ptr<SerialPort> port = OpenFakePort(line);
  // FixedTime gives every record line the same timestamp, so whole lines can be compared.
  CharacterConsole console{*port, FixedTime};

  // The reply is captured by value, so the fake gives it for every write after Answer returns.
  void Answer(std::string reply) {
    line->answer = [reply](const std::string&) { return reply; };
  }
};

TEST_F(CharacterConsoleTest, ReplyIsShownAndRecordedNewestFirst) {
  Answer("!01ADAM");
  ExchangeOutcome first = console.Send(u"$01M");
  EXPECT_EQ(first.result, ExchangeResult::kReply);
  EXPECT_TRUE(first.response_changed);
  EXPECT_EQ(first.response, u"!01ADAM");
  EXPECT_TRUE(first.recorded);
  EXPECT_FALSE(first.no_reply);
  EXPECT_TRUE(first.message.empty());
  // Send writes the command with a carriage return added.
  EXPECT_EQ(line->writes, std::vector<std::string>{"$01M\r"});

  Answer(">+01.00\r");
  console.Send(u"#01");
  // The record is newest first, so line(0) is the second exchange. Each line ends in \r\n after
  // the reply as received, so a reply ending in \r gives \r\r\n.
  ASSERT_EQ(console.record().size(), 2u);
  EXPECT_EQ(console.record().line(0),
            u"2023-09-14 08:05:09 发送/Send：#01 回复/Reply：>+01.00\r\r\n");
  EXPECT_EQ(console.record().line(1),
            u"2023-09-14 08:05:09 发送/Send：$01M 回复/Reply：!01ADAM\r\n");
}

TEST_F(CharacterConsoleTest, NulCutsResponseAndRecordLine) {
  // The length 7 keeps the NUL and the bytes after it in the reply; both the response and the
  // record stop at the NUL.
  Answer(std::string("!01\0xyz", 7));
  const ExchangeOutcome outcome = console.Send(u"$01M");
  EXPECT_EQ(outcome.response, u"!01");
  EXPECT_EQ(console.record().line(0), u"2023-09-14 08:05:09 发送/Send：$01M 回复/Reply：!01\r\n");
}

TEST_F(CharacterConsoleTest, SilenceChangesNothingAndKeepsTheLoop) {
  // Continue takes the loop interval as text and starts the loop; each Tick then sends the command
  // once.
  ASSERT_TRUE(console.Continue(u"200").started);
  const ExchangeOutcome outcome = console.Tick(u"$01M");
  EXPECT_EQ(outcome.result, ExchangeResult::kNothingReceived);
  EXPECT_FALSE(outcome.response_changed);
  // The response keeps the last reply, said to be no answer to this command.
  EXPECT_TRUE(outcome.no_reply);
  // Silence puts nothing in the record.
  EXPECT_FALSE(outcome.recorded);
  EXPECT_FALSE(outcome.loop_stopped);
  EXPECT_TRUE(outcome.message.empty());
  EXPECT_TRUE(console.loop_running());
  EXPECT_TRUE(console.record().empty());
}

TEST_F(CharacterConsoleTest, FailuresGiveTheirMessagesWithoutRecording) {
  Answer("!01");
  struct Case {
    std::u16string command;
    bool fail_writes;
    ExchangeResult result;
    std::u16string_view message;
  };
  // A command with an illegal character is refused before anything is written, and a failed write
  // reports its own message. Neither case leaves a write on the line, changes the response or
  // touches the record.
  for (const Case& c :
       {Case{u"(x)", false, ExchangeResult::kIllegalCharacter, kIllegalCharacters},
        Case{u"$01M", true, ExchangeResult::kWriteFailed, kTransmissionFailed}}) {
    line->fail_writes = c.fail_writes;
    const ExchangeOutcome outcome = console.Send(c.command);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_FALSE(outcome.response_changed);
    EXPECT_FALSE(outcome.loop_stopped);
  }
  EXPECT_TRUE(console.record().empty());
  EXPECT_TRUE(line->writes.empty());
}

TEST_F(CharacterConsoleTest, FailedTickStopsTheLoopBeforeItsMessage) {
  for (bool fail_writes : {false, true}) {
    line->fail_writes = fail_writes;
    ASSERT_TRUE(console.Continue(u"1000").started);
    // Inside a loop, either failure stops the loop, unlike the same failure from Send.
    const ExchangeOutcome outcome = console.Tick(fail_writes ? u"$01M" : u"a=b");
    EXPECT_TRUE(outcome.loop_stopped);
    EXPECT_EQ(outcome.message, fail_writes ? kTransmissionFailed : kIllegalCharacters);
    EXPECT_FALSE(console.loop_running());
  }
}

TEST_F(CharacterConsoleTest, ClosedPortSendsNothing) {
  ASSERT_TRUE(console.Continue(u"1000").started);
  // Clearing opened closes the fake port. Send then reports kPortNotOpen and leaves the loop
  // running, while Tick stops it, and Continue refuses to start it again.
  port->opened = false;
  const ExchangeOutcome send = console.Send(u"$01M");
  EXPECT_EQ(send.message, kPortNotOpen);
  EXPECT_FALSE(send.loop_stopped);
  EXPECT_TRUE(console.loop_running());

  const ExchangeOutcome tick = console.Tick(u"$01M");
  EXPECT_TRUE(tick.loop_stopped);
  EXPECT_EQ(tick.message, kPortNotOpen);
  EXPECT_FALSE(console.loop_running());
  EXPECT_EQ(console.Continue(u"1000").message, kPortNotOpen);
  EXPECT_TRUE(line->writes.empty());
}

TEST_F(CharacterConsoleTest, ClearEmptiesTheRecord) {
  Answer("!01");
  console.Send(u"$01M");
  console.Clear();
  EXPECT_TRUE(console.record().empty());
}

// The split form the window uses: the line part returns what the port did,
// and the console applies it afterwards, in the same order as Send.
TEST_F(CharacterConsoleTest, TheLineStepTouchesOnlyThePortAndFinishApplies) {
  Answer("!01ADAM");
  const ConsoleRequest request{u"$01M", -1, true};
  // Refuse returns nothing when the request may go to the line.
  ASSERT_FALSE(console.Refuse(request).has_value());
  // OnLine returns a callable that does the exchange on the port. The record stays untouched until
  // Finish applies the LineResult.
  const LineResult line_result = console.OnLine(request)();
  EXPECT_EQ(line_result.result, ExchangeResult::kReply);
  EXPECT_EQ(line_result.reply, u"!01ADAM");
  EXPECT_EQ(console.record().size(), 0u);
  const ExchangeOutcome outcome = console.Finish(request, line_result);
  EXPECT_TRUE(outcome.recorded);
  EXPECT_EQ(console.record().size(), 1u);

  // Cut short by a Close: nothing is recorded, shown or said, and a loop
  // goes on to find the port closed at its next tick.
  EXPECT_TRUE(console.Continue(u"200").started);
  LineResult cancelled;
  cancelled.result = ExchangeResult::kWriteFailed;
  cancelled.cancelled = true;
  // An exchange flagged cancelled is dropped: no record, no response change, no message, and the
  // loop keeps running.
  const ExchangeOutcome dropped = console.Finish(request, cancelled);
  EXPECT_FALSE(dropped.recorded);
  EXPECT_FALSE(dropped.response_changed);
  EXPECT_TRUE(dropped.message.empty());
  EXPECT_FALSE(dropped.loop_stopped);
  EXPECT_EQ(console.record().size(), 1u);

  port->Close();
  // Once the port is closed, Refuse answers on its own with kPortNotOpen and stops the loop, so
  // OnLine need not be called.
  const std::optional<ExchangeOutcome> refused = console.Refuse(request);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->message, kPortNotOpen);
  EXPECT_TRUE(refused->loop_stopped);
}

}  // namespace
}  // namespace qelmor
