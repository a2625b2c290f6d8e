// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake_serial_device.h"

namespace qelmor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// One polling scenario: the max_polls setting, the counts the fake queue reports on successive
// looks, the expected result, the exact calls logged after the write, and the poll count the
// notifier must receive.
struct PollCase {
  const char* what;
  int max_polls;
  std::deque<size_t> queued;  // successive looks at the input queue
  TextResult result;
  std::vector<std::string> after_write;  // the calls that follow the write
  int polls;                             // shown poll count, -1 none shown
};

// Lets gtest name a failing parameter by its description instead of dumping its fields.
void PrintTo(const PollCase& c, std::ostream* os) {
  *os << c.what;
}

class SendTextPolling : public ::testing::TestWithParam<PollCase> {};

// "$01M" is always written as its ASCII bytes plus a CR (24 30 31 4d 0d). After that, the log must
// match the case call for call. A sleep of poll_interval_ms follows every look, even an empty one.
TEST_P(SendTextPolling, SleepsLooksAndReadsInOrder) {
  const PollCase& c = GetParam();
  FakePort f;
  f.port->max_polls = c.max_polls;
  f.port->show_poll_count = true;
  f.device->queued = c.queued;
  f.device->input = {'!', '0', '1', 'M', 'A', 'B', 'C', 'D', 'E'};
  int shown = -1;
  f.port->set_poll_notifier([&](int polls) { shown = polls; });

  std::u16string reply = u"before";
  EXPECT_EQ(f.port->SendText(u"$01M", reply), c.result);

  std::vector<std::string> expected{"purge", "write 24 30 31 4d 0d"};
  expected.insert(expected.end(), c.after_write.begin(), c.after_write.end());
  EXPECT_THAT(f.log, ElementsAreArray(expected));
  EXPECT_EQ(shown, c.polls);
  if (c.result != TextResult::kReply) {
    EXPECT_EQ(reply, u"before");
  }
}

// Traced counts: in "still arriving" the looks see 2, 5, 9 and then 9 again. Each growing look
// counts one poll; the repeated 9 ends polling, so 3 is shown and 9 bytes are read. In the flood,
// looks 1, 2 and 3 reach max_polls 3, so the read takes the last count, 3. A max_polls of zero or
// below means no look at all after the first sleep.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendTextPolling,
    ::testing::Values(
        PollCase{"silent: empty at the first look",
                 250,
                 {0},
                 TextResult::kNothingReceived,
                 {"sleep 200", "queued 0", "sleep 18"},
                 -1},
        PollCase{"complete at the first look",
                 250,
                 {4},
                 TextResult::kReply,
                 {"sleep 200", "queued 4", "sleep 18", "queued 4", "sleep 18", "read 4"},
                 1},
        PollCase{"still arriving",
                 250,
                 {2, 5, 9},
                 TextResult::kReply,
                 {"sleep 200", "queued 2", "sleep 18", "queued 5", "sleep 18", "queued 9",
                  "sleep 18", "queued 9", "sleep 18", "read 9"},
                 3},
        PollCase{"max_polls 1 stops after one poll",
                 1,
                 {4},
                 TextResult::kReply,
                 {"sleep 200", "queued 4", "sleep 18", "read 4"},
                 1},
        PollCase{"a flood stops at max_polls and reads the last count",
                 3,
                 {1, 2, 3, 4, 5},
                 TextResult::kReply,
                 {"sleep 200", "queued 1", "sleep 18", "queued 2", "sleep 18", "queued 3",
                  "sleep 18", "read 3"},
                 3},
        PollCase{"max_polls 0: no poll, no read", 0, {4}, TextResult::kNothingReceived, {"sleep 200"}, -1},
        PollCase{"max_polls negative: no poll, no read", -5, {4}, TextResult::kNothingReceived, {"sleep 200"}, -1}),
    [](const ::testing::TestParamInfo<PollCase>& info) {
      // Test names may hold only letters, digits and underscores, so every other character becomes
      // '_'. For example, "max_polls 0: no poll, no read" becomes "max_polls_0__no_poll__no_read".
      // The unsigned char cast keeps isalnum defined for bytes above 0x7F.
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// first_wait_ms and poll_interval_ms replace the 200 ms and 18 ms sleeps. An empty first look ends
// the exchange after one interval sleep, with no read.
TEST(SendText, UsesTheTimingFields) {
  FakePort f;
  f.port->first_wait_ms = 100;
  f.port->poll_interval_ms = 5;
  f.device->queued = {0};
  std::u16string reply;
  EXPECT_EQ(f.port->SendText(u"#01", reply), TextResult::kNothingReceived);
  EXPECT_THAT(f.log, ElementsAre("purge", "write 23 30 31 0d", "sleep 100", "queued 0", "sleep 5"));
}

// The empty command is accepted and sends only the CR terminator. Entry 1 of the log is the write,
// since the purge comes first.
TEST(SendText, EmptyCommandWritesTheSingleCr) {
  FakePort f;
  std::u16string reply;
  f.port->SendText(u"", reply);
  EXPECT_EQ(f.log.at(1), "write 0d");
}

TEST(SendText, RefusedCommandPurgesAndWritesNothing) {
  // Each command holds a character the text exchange refuses: parentheses, '=', '_', '*', a
  // non-ASCII character, or a CR inside the text. The purge still happens, but nothing is written
  // and the reply is kept.
  for (const std::u16string command : {u"(1)", u"a=b", u"x_y", u"$0*M", u"中", u"ab\r"}) {
    FakePort f;
    std::u16string reply = u"kept";
    EXPECT_EQ(f.port->SendText(command, reply), TextResult::kIllegalCharacter);
    EXPECT_THAT(f.log, ElementsAre("purge"));
    EXPECT_EQ(reply, u"kept");
  }
}

// A failed write returns kWriteFailed before the first wait, so no sleep or look is logged.
TEST(SendText, WriteFailureStopsBeforeTheWait) {
  FakePort f;
  f.device->write_ok = false;
  std::u16string reply = u"kept";
  EXPECT_EQ(f.port->SendText(u"$01M", reply), TextResult::kWriteFailed);
  EXPECT_THAT(f.log, ElementsAre("purge", "write 24 30 31 4d 0d"));
  EXPECT_EQ(reply, u"kept");
}

// Bytes below 0x80 keep their value, including NUL, CR and 0x7F. Bytes from 0x80 up become 0xFF00
// plus the byte, so 0xB0 becomes U+FFB0. The explicit length 7 keeps the embedded NUL in the
// expected string.
TEST(SendText, ReplyBytesAboveAsciiBecomeHighCharacters) {
  FakePort f;
  f.device->input = {'!', 0x00, 0x0D, 0x7F, 0x80, 0xB0, 0xFF};
  f.device->queued = {7};
  std::u16string reply;
  EXPECT_EQ(f.port->SendText(u"$01M", reply), TextResult::kReply);
  EXPECT_EQ(reply, std::u16string(u"!\0\r\x7f\uff80\uffb0\uffff", 7));
}

// The queue claims 5 bytes but the read delivers only 2. The reply is replaced by exactly those 2
// characters, not padded, and not appended to "old".
TEST(SendText, ReplyHoldsOnlyWhatTheReadDelivered) {
  FakePort f;
  f.device->input = {'>', '1'};
  f.device->queued = {5};
  std::u16string reply = u"old";
  EXPECT_EQ(f.port->SendText(u"#01", reply), TextResult::kReply);
  EXPECT_EQ(reply, u">1");
}

// With show_poll_count left false, the notifier is never called, even though the exchange polls
// and succeeds.
TEST(SendText, PollCountIsShownOnlyWhenAsked) {
  FakePort f;
  f.device->queued = {4};
  f.device->input = {'!', '0', '1', 'M'};
  int calls = 0;
  f.port->set_poll_notifier([&](int) { ++calls; });
  std::u16string reply;
  f.port->SendText(u"$01M", reply);
  EXPECT_EQ(calls, 0);

  // show_poll_count without a notifier: nothing to show, the exchange still succeeds.
  FakePort quiet;
  quiet.port->show_poll_count = true;
  quiet.device->queued = {4};
  quiet.device->input = {'!', '0', '1', 'M'};
  EXPECT_EQ(quiet.port->SendText(u"$01M", reply), TextResult::kReply);
  EXPECT_EQ(reply, u"!01M");
}

}  // namespace
}  // namespace qelmor::testing
