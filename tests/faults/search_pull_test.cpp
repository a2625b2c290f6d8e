// SPDX-License-Identifier: GPL-3.0-or-later
// The device pulled in the middle of an address search, twenty times: the
// search runs to its end and says that nothing answered, nothing crashes or
// spins, no descriptor is left behind, and the port closes and opens again
// on a new line, where the search finds the module.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "consoles/address_search.h"
#include "fault_support.h"

namespace qelmor::testing {
namespace {

using Outcome = AddressSearch::Outcome;

// A probe waits 50 ms and one look of 4.5 ms: room for a busy machine.
constexpr int kScale = 4;

// Ticks until the search ends (at most 257 ticks, one per address and the
// final one); `after_tick` runs after each tick that went on.
AddressSearch::TickResult RunSearch(AddressSearch& search, SerialPort& port, int& ticks,
                                    const std::function<void(int)>& after_tick = {}) {
  search.Start();
  ticks = 0;
  for (;;) {
    AddressSearch::TickResult result = search.Tick(port);
    ++ticks;
    if (result.outcome != Outcome::kNoAnswer || ticks > 300) return result;
    if (after_tick) after_tick(ticks);
  }
}

TEST(SearchPull, DevicePulledMidSearchTwentyTimes) {
  auto port = MakePort(std::make_unique<ScaledClock>(kScale));
  int descriptors = -1;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    {
      sim::SimulatedLine line;
      ASSERT_TRUE(line.is_open());
      sim::CharacterDevice& module = line.AddCharacterDevice(0x00, "7017");
      ASSERT_TRUE(line.Start());
      ASSERT_TRUE(OpenOnLine(*port, line));

      // The new line works: the search finds the module at its first probe.
      AddressSearch search;
      int ticks = 0;
      AddressSearch::TickResult found = RunSearch(search, *port, ticks);
      ASSERT_EQ(found.outcome, Outcome::kAnswered);
      EXPECT_EQ(found.candidate, u"00");
      EXPECT_EQ(found.reply, u"!007017\r");
      EXPECT_TRUE(search.idle());

      // The module moves out of the way and the line is pulled after three
      // probes: every later write fails, which the search counts as silence,
      // so it ends after the last address.
      module.set_address(0x80);
      const AddressSearch::TickResult end = RunSearch(search, *port, ticks, [&](int n) {
        if (n == 3) line.HangUp();
      });
      EXPECT_EQ(end.outcome, Outcome::kNoneFound);
      EXPECT_EQ(ticks, 257);
      EXPECT_TRUE(search.idle());
      port->Close();
      EXPECT_FALSE(port->opened);
    }
    if (round == 0) descriptors = OpenDescriptors();
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);

  // Idle afterwards: an idle second costs next to no CPU time.
  const double cpu = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_LT(ProcessCpuSeconds() - cpu, 0.1);
}

}  // namespace
}  // namespace qelmor::testing
