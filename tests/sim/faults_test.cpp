// SPDX-License-Identifier: GPL-3.0-or-later
// Faults on demand, seen from the client side of the pseudo-terminal.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "line_fixture.h"

namespace qelmor::sim::testing {
namespace {

using FaultsTest = LineTest;
using Clock = std::chrono::steady_clock;

// A read of one holding register at address 0 of slave 1, and its reply with the value 0 there.
const Bytes kReadOne = WithCrc({1, 3, 0x00, 0x00, 0x00, 0x01});
const Bytes kReadOneReply = WithCrc({1, 3, 2, 0x00, 0x00});

TEST_F(FaultsTest, DelaysAddUpOnDeviceAndLine) {
  module_->set_faults({.delay = milliseconds(60)});
  line_.set_faults({.delay = milliseconds(60)});
  const auto start = Clock::now();
  EXPECT_EQ(Command("$01M"), "!017017\r");
  // Device and line delays add up: 60 + 60 ms puts the reply at least 120 ms after the command.
  EXPECT_GE(Clock::now() - start, milliseconds(120));
  // Faults change while the line serves.
  module_->set_faults({});
  line_.set_faults({});
  EXPECT_EQ(Command("$01M"), "!017017\r");
}

TEST_F(FaultsTest, ASilentDeviceIgnoresRequestsButASilentLineLosesReplies) {
  module_->set_faults({.silent = true});
  // The silent module ignores the address change too, so its address stays 01.
  ExpectNoReply(ToBytes("%0105080600\r"));
  EXPECT_EQ(module_->address(), 0x01);
  module_->set_faults({});

  // A silent line still delivers requests: the write of 0x2A to register 9 takes effect, and only
  // the echo reply is lost.
  line_.set_faults({.silent = true});
  ASSERT_TRUE(client_->Write(WithCrc({1, 6, 0x00, 0x09, 0x00, 0x2A})));
  ASSERT_TRUE(line_.WaitForReceived(client_->written(), milliseconds(3000)));
  // Faults are cleared before the probe so it can be answered, which also proves the lost reply
  // does not turn up late.
  line_.set_faults({});
  ExpectNothingMore();
  EXPECT_EQ(slave_->holding_register(9), 0x2A);
}

TEST_F(FaultsTest, GarbageGoesBeforeOrInsteadOfTheReply) {
  slave_->set_faults({.garbage = 5});
  // Five garbage bytes come first, then the reply intact.
  const Bytes got = Request(kReadOne, 5 + kReadOneReply.size());
  ASSERT_EQ(got.size(), 5 + kReadOneReply.size());
  EXPECT_EQ(Bytes(got.begin() + 5, got.end()), kReadOneReply);

  slave_->set_faults({.garbage = 6, .garbage_only = true});
  // With garbage_only the six bytes take the reply's place and nothing follows.
  EXPECT_EQ(Request(kReadOne, 6).size(), 6u);
  ExpectNothingMore();
}

TEST_F(FaultsTest, PartialRepliesStopShort) {
  slave_->set_faults({.partial = 3});
  EXPECT_EQ(Request(kReadOne, 3), Bytes(kReadOneReply.begin(), kReadOneReply.begin() + 3));
  ExpectNothingMore();
  // A partial length of 0 on a character module sends nothing at all.
  module_->set_faults({.partial = 0});
  ExpectNoReply(ToBytes("$01M\r"));
}

TEST_F(FaultsTest, WrongSlaveKeepsAGoodCrcAndBadCrcBreaksIt) {
  slave_->set_faults({.wrong_slave = true});
  // The reply names slave 2 and carries a CRC that is valid for that address.
  EXPECT_EQ(Request(kReadOne, kReadOneReply.size()), WithCrc({2, 3, 2, 0x00, 0x00}));
  slave_->set_faults({.bad_crc = true});
  Bytes broken = kReadOneReply;
  // bad_crc flips every bit of the last CRC byte only.
  broken.back() ^= 0xFF;
  EXPECT_EQ(Request(kReadOne, kReadOneReply.size()), broken);
  ExpectNothingMore();
}

TEST_F(FaultsTest, FloodRunsUntilSwitchedOffAtABoundedRate) {
  // The rate is in bytes per second; the slow flood below is held to about one byte per
  // millisecond.
  line_.StartFlood(20'000);
  EXPECT_TRUE(line_.flooding());
  EXPECT_EQ(client_->Read(4000).size(), 4000u);
  line_.StopFlood();
  EXPECT_FALSE(line_.flooding());
  // The reply queues behind what was already flooded; after it, silence.
  ASSERT_TRUE(client_->Write("$01M\r"));
  std::string tail;
  const auto end = Clock::now() + milliseconds(3000);
  // Bytes are read one at a time until the stream ends with the reply, since already flooded bytes
  // are queued ahead of it.
  while (Clock::now() < end && !tail.ends_with("!017017\r")) {
    tail += ToText(client_->Read(1, milliseconds(100)));
  }
  EXPECT_TRUE(tail.ends_with("!017017\r"));
  // After the reply the line is quiet, so the flood really stopped.
  EXPECT_TRUE(client_->ReadFor(milliseconds(100)).empty());

  // A slow flood stays near its rate (a loaded machine only makes it slower).
  line_.StartFlood(1000);
  const auto start = Clock::now();
  const std::size_t count = client_->ReadFor(milliseconds(300)).size();
  const auto elapsed_ms = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
  line_.StopFlood();
  EXPECT_GT(count, 0u);
  // At most one byte per elapsed millisecond, plus 50 bytes of slack.
  EXPECT_LE(count, static_cast<std::size_t>(elapsed_ms) + 50);
}

TEST_F(FaultsTest, SequenceModeCountsRepliesAfterARandomDelay) {
  // In sequence mode the reply is a running count sent after a random delay of 10 to 30 ms; three
  // commands give 1, 2, 3.
  module_->set_sequence_mode(SequenceMode{milliseconds(10), milliseconds(30)});
  for (int i = 1; i <= 3; ++i) {
    const auto start = Clock::now();
    EXPECT_EQ(Command("$01M"), "!01" + std::to_string(i) + "\r");
    EXPECT_GE(Clock::now() - start, milliseconds(10));
  }
  EXPECT_EQ(module_->sequence_number(), 3u);
  module_->set_sequence_mode(std::nullopt);
  EXPECT_EQ(Command("$01M"), "!017017\r");

  // The count goes up once per reply, so both registers of one read hold 1 and the next read
  // returns 2.
  slave_->set_sequence_mode(SequenceMode{});
  EXPECT_EQ(Request(WithCrc({1, 3, 0x00, 0x00, 0x00, 0x02}), 9),
            WithCrc({1, 3, 4, 0x00, 0x01, 0x00, 0x01}));
  EXPECT_EQ(Request(WithCrc({1, 4, 0x00, 0x00, 0x00, 0x01}), 7), WithCrc({1, 4, 2, 0x00, 0x02}));
}

TEST_F(FaultsTest, HangUpIsSeenByTheClient) {
  const std::string path = line_.device_path();
  line_.HangUp();
  EXPECT_TRUE(line_.hung_up());
  EXPECT_FALSE(line_.running());
  // After a hang-up the client sees POLLHUP, writes fail with EIO, the device path is gone, Start
  // refuses, and HangUp may be called again.
  pollfd p{client_->fd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 3000), 1);
  EXPECT_TRUE(p.revents & POLLHUP);
  errno = 0;
  EXPECT_FALSE(client_->Write("$01M\r"));
  EXPECT_EQ(errno, EIO);
  struct stat st {};
  EXPECT_NE(stat(path.c_str(), &st), 0);
  EXPECT_FALSE(line_.Start());
  line_.HangUp();
}

}  // namespace
}  // namespace qelmor::sim::testing
