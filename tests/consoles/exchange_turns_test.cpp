// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/exchange_turns.h"

#include <gtest/gtest.h>

#include <string>

namespace qelmor {
namespace {

// A script of events, one letter each: S Send, T tick, E the exchange ends.
// The result tells for each what started: "1" an exchange, "0" nothing.
std::string Play(const std::string& events) {
  ExchangeTurns turns;
  std::string started;
  for (char e : events) {
    bool now = false;
    if (e == 'S') now = turns.Send();
    if (e == 'T') now = turns.Tick();
    if (e == 'E') now = turns.End();
    if (e == 'D') turns.DropHeldTick();
    started += now ? '1' : '0';
  }
  return started;
}

TEST(ExchangeTurns, TicksCoalesceAndSendWaitsForNothing) {
  struct Case {
    const char* events;
    const char* started;
  };
  for (const Case& c : {
           Case{"TE", "10"},          // a tick runs, ends, nothing held
           Case{"TTE", "101"},        // a tick while busy is held and runs at the end
           Case{"TTTTE", "10001"},    // more are dropped: one held
           Case{"TTTTEE", "100010"},  // the held one ran; nothing after it
           Case{"SSE", "100"},        // Send while busy does nothing, and is not held
           Case{"STE", "101"},        // a tick during a Send runs after it
           Case{"TTDE", "1000"},      // Stop drops the held tick
           Case{"TETE", "1010"},
       }) {
    EXPECT_EQ(Play(c.events), c.started) << c.events;
  }
}

}  // namespace
}  // namespace qelmor
