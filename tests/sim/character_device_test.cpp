// SPDX-License-Identifier: GPL-3.0-or-later
// Character-protocol modules, spoken to over the real pseudo-terminal.

#include <gtest/gtest.h>

#include "line_fixture.h"
#include "sim/character_device.h"

namespace qelmor::sim::testing {
namespace {

using CharacterTest = LineTest;

TEST_F(CharacterTest, AnswersItsCommands) {
  module_->set_readings("+01.500-02.250");
  struct Case {
    const char* command;
    const char* reply;
  };
  const Case cases[] = {
      {"$01M", "!017017\r"},   {"#01", ">+01.500-02.250\r"},
      {"$012", "!01080600\r"}, {"$01X", "?01\r"},
      {"#01Z", "?01\r"},       {"@01", "?01\r"},
      {"$01m", "?01\r"},
  };
  for (const auto& c : cases) EXPECT_EQ(Command(c.command), c.reply) << c.command;
}

TEST_F(CharacterTest, OnlyItsOwnAddressGetsAnAnswer) {
  line_.AddCharacterDevice(0x05, "7060");
  line_.AddCharacterDevice(0xAB, "7050");
  // The whole address search in one write: each module answers its own probe only.
  std::string probes;
  char probe[8];
  for (int address = 0; address <= 0xFF; ++address) {
    std::snprintf(probe, sizeof probe, "$%02XM\r", address);
    probes += probe;
  }
  ASSERT_TRUE(client_->Write(probes));
  EXPECT_EQ(client_->ReadLine(), "!017017\r");
  EXPECT_EQ(client_->ReadLine(), "!057060\r");
  EXPECT_EQ(client_->ReadLine(), "!AB7050\r");
  // Lower-case address digits reach the module too; replies stay upper case.
  EXPECT_EQ(Command("$abM"), "!AB7050\r");
  // Replies are not commands: a line that echoes them gets no answer.
  ExpectNoReply(ToBytes("!017017\r?01\r>+01.234\r$02M\r$1M\r"));
}

TEST_F(CharacterTest, TakesANewAddressAndConfiguration) {
  EXPECT_EQ(Command("%01050A0700"), "!05\r");
  EXPECT_EQ(module_->address(), 0x05);
  EXPECT_EQ(module_->configuration(), (ModuleConfiguration{0x0A, 0x07, 0x00}));
  EXPECT_EQ(Command("$052"), "!050A0700\r");
  EXPECT_EQ(Command("$05M"), "!057017\r");
  // A malformed change is refused and changes nothing.
  EXPECT_EQ(Command("%0506"), "?05\r");
  EXPECT_EQ(Command("%05060G0600"), "?05\r");
  EXPECT_EQ(module_->address(), 0x05);
  ExpectNoReply(ToBytes("$01M\r"));
}

}  // namespace
}  // namespace qelmor::sim::testing
