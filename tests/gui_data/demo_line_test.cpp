// SPDX-License-Identifier: GPL-3.0-or-later
// The demo's simulated line answers for as long as the program runs, and
// keeps nothing of what it was sent.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/demo_mode.h"
#include "serial/serial_port.h"
#include "sim/simulated_line.h"

namespace qelmor {
namespace {

TEST(DemoLine, AnswersAndKeepsNoRecordOfWhatItWasSent) {
  app::DemoMode demo;
  const sim::SimulatedLine& line = demo.simulated_line();
  ASSERT_TRUE(line.running());
  SerialPort port;
  const std::string path = line.device_path();
  const std::u16string name = u"Demo (" + std::u16string(path.begin() + 5, path.end()) + u")";
  port.ports.AddScannedPort(name);
  ASSERT_TRUE(port.Open(name, EightNoneOne(115200)));
  port.fast_read = true;
  for (int i = 0; i < 20; ++i) {
    std::u16string reply;
    ASSERT_EQ(port.SendText(u"$01M", reply), TextResult::kReply) << i;
  }
  ASSERT_TRUE(line.WaitForReceived(20 * 5, std::chrono::seconds(30)));
  EXPECT_TRUE(line.received().empty());
  port.Close();
}

}  // namespace
}  // namespace qelmor
