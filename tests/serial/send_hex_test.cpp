// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake_serial_device.h"

namespace qelmor::testing {
namespace {

using ::testing::ElementsAre;

// Each case pairs the frame text with the result SendHex must return and with the hex text the
// fake device must log as written.
struct HexCase {
  std::u16string frame;
  HexResult result;
  const char* written;  // nullptr: nothing may be written
};

// For each case the log must start with the purge. A refused frame stops there. An accepted frame
// goes on to the write, a fixed 300 ms sleep and one look at the queue, which reports zero bytes
// here, so no read follows.
TEST(SendHex, LengthAndGroupRules) {
  const HexCase cases[] = {
      {u"01 03 00 00 00 01 84 0a ", HexResult::kWritten, "01 03 00 00 00 01 84 0a"},
      {u"01 03 00 00 00 01 84 0a", HexResult::kWritten, "01 03 00 00 00 01 84 0a"},
      {u"01,03", HexResult::kWritten, "01 03"},
      {u"1 2 3", HexResult::kWritten, "00 03"},
      {u"FF", HexResult::kWritten, "ff"},
      {u"", HexResult::kWritten, ""},
      {u"01 0", HexResult::kMalformedLength, nullptr},
      {u"1", HexResult::kMalformedLength, nullptr},
      {u"0x", HexResult::kIllegalGroup, nullptr},
      {u"01 zz 03", HexResult::kIllegalGroup, nullptr},
  };
  for (const HexCase& c : cases) {
    SCOPED_TRACE(std::string(c.frame.begin(), c.frame.end()));
    FakePort f;
    std::u16string reply = u"kept";
    EXPECT_EQ(f.port->SendHex(c.frame, reply), c.result);
    ASSERT_FALSE(f.log.empty());
    EXPECT_EQ(f.log[0], "purge");
    if (c.written == nullptr) {
      EXPECT_THAT(f.log, ElementsAre("purge"));
    } else {
      EXPECT_THAT(f.log,
                  ElementsAre("purge", "write " + std::string(c.written), "sleep 300", "queued 0"));
    }
    // The reply string keeps its earlier value whenever nothing is read, whether the frame was
    // refused or the queue showed zero bytes.
    EXPECT_EQ(reply, u"kept");
  }
}

// With 4 bytes queued, the reply 01 83 02 C0 is read once and given back as lower-case two-digit
// groups, each followed by a space.
TEST(SendHex, ReplyComesBackAsFrameText) {
  FakePort f;
  f.device->queued = {4};
  f.device->input = {0x01, 0x83, 0x02, 0xC0};
  std::u16string reply;
  EXPECT_EQ(f.port->SendHex(u"01 03 00 00 00 01 84 0a ", reply), HexResult::kWritten);
  EXPECT_EQ(reply, u"01 83 02 c0 ");
  EXPECT_THAT(f.log, ElementsAre("purge", "write 01 03 00 00 00 01 84 0a", "sleep 300", "queued 4",
                                 "read 4"));
}

// Even with first_wait_ms at 500, poll_interval_ms at 100 and max_polls at 0, the hex exchange
// still does the single 300 ms sleep, one look and one read, so none of these timing fields reach
// it.
TEST(SendHex, WaitsTheFixed300WhateverTheCharacterTiming) {
  FakePort f;
  f.port->first_wait_ms = 500;
  f.port->poll_interval_ms = 100;
  f.port->max_polls = 0;
  f.device->queued = {1};
  f.device->input = {0x05};
  std::u16string reply;
  EXPECT_EQ(f.port->SendHex(u"05", reply), HexResult::kWritten);
  EXPECT_EQ(reply, u"05 ");
  EXPECT_THAT(f.log, ElementsAre("purge", "write 05", "sleep 300", "queued 1", "read 1"));
}

// A failed write ends the exchange at once: no sleep and no queue look are logged, and the reply
// is not touched.
TEST(SendHex, WriteFailureIsZeroAndSkipsTheWait) {
  FakePort f;
  f.device->write_ok = false;
  std::u16string reply = u"kept";
  EXPECT_EQ(f.port->SendHex(u"01 03 ", reply), HexResult::kWriteFailed);
  EXPECT_THAT(f.log, ElementsAre("purge", "write 01 03"));
  EXPECT_EQ(reply, u"kept");
}

}  // namespace
}  // namespace qelmor::testing
