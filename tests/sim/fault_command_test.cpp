// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/fault_command.h"

#include <gtest/gtest.h>

namespace qelmor::sim {
namespace {

using std::chrono::milliseconds;

// Commands are applied in order to one line, and after each the whole Faults value is compared, so
// a command that touched any other field would fail; f accumulates the expected state step by
// step.
TEST(FaultCommand, EachSpecChangesOneThingAndKeepsTheRest) {
  SimulatedLine line;
  ASSERT_TRUE(line.is_open());
  std::string error;
  struct Step {
    const char* command;
    Faults expected;
  };
  Faults f;
  std::vector<Step> steps;
  f.delay = milliseconds(250);
  steps.push_back({"delay=250", f});
  f.silent = true;
  steps.push_back({"silent", f});
  f.silent = false;
  steps.push_back({"silent=off", f});
  f.garbage = 4;
  steps.push_back({"garbage=4", f});
  f.garbage = 9;
  f.garbage_only = true;
  // garbage-only sets both the byte count and the flag in one command.
  steps.push_back({"garbage-only=9", f});
  f.partial = 2;
  steps.push_back({"partial=2", f});
  // partial=off empties the optional instead of setting it to zero, which is a different fault.
  f.partial.reset();
  steps.push_back({"partial=off", f});
  f.wrong_slave = true;
  steps.push_back({"wrong-slave", f});
  f.bad_crc = true;
  steps.push_back({"bad-crc=on", f});
  f.wrong_slave = false;
  steps.push_back({"wrong-slave=off", f});
  // none resets every field at once, whatever came before.
  steps.push_back({"none", Faults{}});
  for (const auto& step : steps) {
    SCOPED_TRACE(step.command);
    EXPECT_TRUE(ApplyFaultCommand(step.command, line, error)) << error;
    EXPECT_EQ(line.faults(), step.expected);
  }
}

TEST(FaultCommand, FloodSequenceNoneAndHangUp) {
  SimulatedLine line;
  ASSERT_TRUE(line.is_open());
  auto& module = line.AddCharacterDevice(1);
  auto& slave = line.AddModbusDevice(1);
  std::string error;
  // flood takes a rate; off stops it.
  ASSERT_TRUE(ApplyFaultCommand("flood=500", line, error));
  EXPECT_TRUE(line.flooding());
  ASSERT_TRUE(ApplyFaultCommand("flood=off", line, error));
  EXPECT_FALSE(line.flooding());
  ASSERT_TRUE(ApplyFaultCommand("sequence=5:20", line, error));
  EXPECT_EQ(module.sequence_mode(), (SequenceMode{milliseconds(5), milliseconds(20)}));
  EXPECT_EQ(slave.sequence_mode(), (SequenceMode{milliseconds(5), milliseconds(20)}));
  // A single number gives the same lower and upper delay.
  ASSERT_TRUE(ApplyFaultCommand("sequence=7", line, error));
  EXPECT_EQ(slave.sequence_mode(), (SequenceMode{milliseconds(7), milliseconds(7)}));

  ASSERT_TRUE(ApplyFaultCommand("flood=100", line, error));
  module.set_faults({.silent = true});
  // none also clears flood, sequence mode and faults set directly on a device, not only the line's
  // own faults.
  ASSERT_TRUE(ApplyFaultCommand("none", line, error));
  EXPECT_FALSE(line.flooding());
  EXPECT_FALSE(module.sequence_mode());
  EXPECT_EQ(module.faults(), Faults{});

  ASSERT_TRUE(ApplyFaultCommand("hangup", line, error));
  EXPECT_TRUE(line.hung_up());
}

TEST(FaultCommand, RefusesWhatItDoesNotKnow) {
  SimulatedLine line;
  ASSERT_TRUE(line.is_open());
  // Covered: missing or empty values, a negative, a non-integer, values over a limit, a sequence
  // lower bound above its upper, values on words that take none, and an unknown word.
  const char* bad[] = {
      "",          "delay",    "delay=",     "delay=-1",      "delay=1e3",    "delay=600001",
      "garbage=x", "partial=", "silent=yes", "flood=2000000", "sequence=9:3", "sequence=a:b",
      "hangup=1",  "none=1",   "explode"};
  for (const char* command : bad) {
    std::string error;
    EXPECT_FALSE(ApplyFaultCommand(command, line, error)) << command;
    // Each refused command is quoted in the error text.
    EXPECT_NE(error.find(command), std::string::npos) << error;
  }
  // Refused commands leave the line as it was.
  EXPECT_EQ(line.faults(), Faults{});
  EXPECT_FALSE(line.hung_up());
}

}  // namespace
}  // namespace qelmor::sim
