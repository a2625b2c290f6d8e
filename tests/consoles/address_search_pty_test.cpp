// SPDX-License-Identifier: GPL-3.0-or-later
// The address search over a real pseudo-terminal, against simulated modules.

#include <gtest/gtest.h>

#include <string>

#include "consoles/address_search.h"
#include "serial/serial_port.h"
#include "sim/simulated_line.h"

namespace qelmor {
namespace {

class SearchOnLine : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(line.is_open()) << line.error().message(); }

  // Starts the line and opens the port on it at 115200 8N1. A search that
  // must find a module waits the default 200 ms, ample on a busy machine; one
  // on a silent line waits 10 ms so that 256 probes take a few seconds.
  void Open(int first_wait_ms) {
    ASSERT_TRUE(line.Start());
    const std::string path = line.device_path();
    const std::u16string name =
        u"Simulated line (" + std::u16string(path.begin() + 5, path.end()) + u")";
    port.ports.AddScannedPort(name);
    ASSERT_TRUE(port.Open(name, EightNoneOne(115200)));
    port.first_wait_ms = first_wait_ms;
    port.poll_interval_ms = 5;
  }

  // Ticks back to back until the search ends (at most 257 ticks).
  AddressSearch::TickResult Run() {
    search.Start();
    AddressSearch::TickResult result;
    for (int i = 0; i < 300 && !search.idle(); ++i) result = search.Tick(port);
    return result;
  }

  // Every byte the line received, once `count` have arrived (bounded wait).
  std::string Received(std::size_t count) const {
    EXPECT_TRUE(line.WaitForReceived(count, std::chrono::milliseconds(3000)));
    const auto bytes = line.received();
    return std::string(bytes.begin(), bytes.end());
  }

  sim::SimulatedLine line;
  SerialPort port;
  AddressSearch search;
};

TEST_F(SearchOnLine, FindsTheModuleAtFiveAfterProbingZeroToFive) {
  line.AddCharacterDevice(0x05, "7017");
  line.AddCharacterDevice(0x09, "7018");
  Open(200);
  const AddressSearch::TickResult result = Run();
  EXPECT_EQ(result.outcome, AddressSearch::Outcome::kAnswered);
  EXPECT_EQ(result.candidate, u"05");
  EXPECT_EQ(result.reply, u"!057017\r");
  EXPECT_EQ(Received(30), "$00M\r$01M\r$02M\r$03M\r$04M\r$05M\r");
}

TEST_F(SearchOnLine, ALateReplyIsCreditedToTheAddressItNames) {
  line.AddCharacterDevice(0x05, "7017");
  sim::Faults late;
  late.delay = std::chrono::milliseconds(250);
  line.set_faults(late);
  Open(200);  // the reply to $05M comes during the probe of 06
  const AddressSearch::TickResult result = Run();
  EXPECT_EQ(result.outcome, AddressSearch::Outcome::kAnswered);
  EXPECT_EQ(result.candidate, u"05");
  EXPECT_EQ(result.reply, u"!057017\r");
}

TEST_F(SearchOnLine, FindsNoneOnASilentLine) {
  Open(10);
  const AddressSearch::TickResult result = Run();
  EXPECT_EQ(result.outcome, AddressSearch::Outcome::kNoneFound);
  const std::string received = Received(256 * 5);
  ASSERT_EQ(received.size(), 256u * 5);
  EXPECT_EQ(received.substr(0, 10), "$00M\r$01M\r");
  EXPECT_EQ(received.substr(received.size() - 5), "$FFM\r");
}

TEST_F(SearchOnLine, StopsWhenThePortIsClosedUnderIt) {
  Open(10);
  search.Start();
  EXPECT_EQ(search.Tick(port).outcome, AddressSearch::Outcome::kNoAnswer);
  port.Close();
  EXPECT_EQ(search.Tick(port).outcome, AddressSearch::Outcome::kPortClosed);
  EXPECT_TRUE(search.idle());
}

}  // namespace
}  // namespace qelmor
