// SPDX-License-Identifier: GPL-3.0-or-later
// A reply that comes after the exchange's window never passes for the answer
// to the next command: the consoles alternate a slow device with a prompt
// one, and each prompt answer arrives alone.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "consoles/character_console.h"
#include "consoles/modbus_console.h"
#include "fault_support.h"

namespace qelmor::testing {
namespace {

using std::chrono::milliseconds;

class LateReply : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(line.is_open());
    line.AddCharacterDevice(0x01, "7017").set_faults({.delay = milliseconds(400)});
    line.AddCharacterDevice(0x02, "7060");
    line.AddModbusDevice(1).set_faults({.delay = milliseconds(700)});
    line.AddModbusDevice(2);
    ASSERT_TRUE(line.Start());
    ASSERT_TRUE(OpenOnLine(*port, line));
    // The character window: 100 ms and one look of 10 ms. The slow devices
    // answer well after their windows, the prompt ones at once: a busy
    // machine's lateness does not blur the two.
    port->first_wait_ms = 100;
    port->poll_interval_ms = 10;
  }

  sim::SimulatedLine line;
  std::unique_ptr<SerialPort> port = MakePort();
};

TEST_F(LateReply, CharacterConsoleShowsOnlyTheAnswerToItsCommand) {
  CharacterConsole console(*port);
  for (int round = 0; round < 3; ++round) {
    // The slow module answers after the window: nothing shown, nothing recorded.
    ExchangeOutcome slow = console.Send(u"$01M");
    EXPECT_EQ(slow.result, ExchangeResult::kNothingReceived);
    EXPECT_FALSE(slow.response_changed);
    EXPECT_FALSE(slow.recorded);
    // Its answer reaches the queue before the next command, which purges it.
    std::this_thread::sleep_for(milliseconds(450));
    ExchangeOutcome prompt = console.Send(u"$02M");
    ASSERT_TRUE(prompt.response_changed);
    EXPECT_EQ(prompt.response, u"!027060\r");
  }
  EXPECT_EQ(console.record().size(), 3u);
  for (size_t i = 0; i < console.record().size(); ++i) {
    EXPECT_NE(console.record().line(i).find(u"Send：$02M 回复/Reply：!027060\r\r\n"),
              std::u16string::npos)
        << i;
  }
}

TEST_F(LateReply, ModbusConsoleShowsOnlyTheAnswerToItsRequest) {
  ModbusConsole console(*port);
  const std::u16string slow_request = u"01 03 00 00 00 01 84 0a ";
  const std::u16string prompt_request = u"02 03 00 00 00 01 84 39 ";
  for (int round = 0; round < 3; ++round) {
    // Nothing within 300 ms: an empty reply, recorded as such.
    ExchangeOutcome slow = console.Send(slow_request, 0);
    EXPECT_EQ(slow.result, ExchangeResult::kWritten);
    EXPECT_EQ(slow.response, u"");
    EXPECT_NE(console.record().line(0).find(u"回复/Reply：\r\n"), std::u16string::npos);
    std::this_thread::sleep_for(milliseconds(500));
    ExchangeOutcome prompt = console.Send(prompt_request, 0);
    EXPECT_EQ(prompt.response, u"02 03 02 00 00 fc 44 ");
  }
}

}  // namespace
}  // namespace qelmor::testing
