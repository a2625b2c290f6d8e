// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/address_search.h"

#include <gtest/gtest.h>

#include "fake_line.h"

namespace qelmor {
namespace {

using testing::FakeLine;
using testing::OpenFakePort;

// Ticks until the search ends; bounded well beyond 257 ticks.
std::vector<AddressSearch::TickResult> RunSearch(AddressSearch& search, SerialPort& port) {
  std::vector<AddressSearch::TickResult> ticks;
  search.Start();
  // The 300-tick bound stops a search that never goes idle from hanging the test; a full search
  // takes 257 ticks.
  for (int i = 0; i < 300 && !search.idle(); ++i) ticks.push_back(search.Tick(port));
  return ticks;
}

TEST(AddressSearch, ProbesInOrderUntilTheDeviceAtFiveAnswers) {
  auto line = std::make_shared<FakeLine>();
  line->answer = [](const std::string& written) {
    return written == "$05M\r" ? std::string("!05ADAM4017\r") : std::string();
  };
  auto port = OpenFakePort(line);
  AddressSearch search;
  EXPECT_TRUE(search.idle());
  const auto ticks = RunSearch(search, *port);

  EXPECT_EQ(line->writes,
            (std::vector<std::string>{"$00M\r", "$01M\r", "$02M\r", "$03M\r", "$04M\r", "$05M\r"}));
  // One tick per probe: five silent ticks for 00–04 and the answering one. No probe of 06 follows,
  // since an answer ends the search.
  ASSERT_EQ(ticks.size(), 6u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(ticks[i].outcome, AddressSearch::Outcome::kNoAnswer);
  EXPECT_EQ(ticks.back().outcome, AddressSearch::Outcome::kAnswered);
  EXPECT_EQ(ticks.back().candidate, u"05");
  EXPECT_EQ(ticks.back().reply, u"!05ADAM4017\r");
  EXPECT_TRUE(search.idle());
}

TEST(AddressSearch, NoneFoundAfterFFAndStartsAgainFromZero) {
  auto line = std::make_shared<FakeLine>();
  auto port = OpenFakePort(line);
  AddressSearch search;
  auto ticks = RunSearch(search, *port);

  ASSERT_EQ(line->writes.size(), 256u);
  EXPECT_EQ(line->writes[0x0A], "$0AM\r");
  EXPECT_EQ(line->writes.back(), "$FFM\r");
  // The 256 ticks for 00 to FF each write one probe; the 257th writes nothing and reports
  // kNoneFound.
  ASSERT_EQ(ticks.size(), 257u);
  EXPECT_EQ(ticks.back().outcome, AddressSearch::Outcome::kNoneFound);
  EXPECT_TRUE(search.idle());

  // Starting again begins from 00, not from where the last search ended.
  line->writes.clear();
  search.Start();
  search.Tick(*port);
  EXPECT_EQ(line->writes, std::vector<std::string>{"$00M\r"});
}

TEST(AddressSearch, ReplyNamesTheAddressCredited) {
  // The address comes from the two hex digits after '!' and is given in upper case. A '?' reply, a
  // single digit, a non-hex digit or empty text names no address.
  const std::pair<std::u16string, std::optional<std::u16string>> cases[] = {
      {u"!057017\r", u"05"},    {u"!0a\r", u"0A"},       {u"!FF", u"FF"},
      {u"?05\r", std::nullopt}, {u"!5\r", std::nullopt}, {u"!G5\r", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& [reply, address] : cases) EXPECT_EQ(AddressNamedInReply(reply), address);

  // A module that answers at 03 with another's name is credited there; a reply
  // naming no address stays with the probe.
  auto line = std::make_shared<FakeLine>();
  line->answer = [](const std::string& probe) {
    return probe == "$03M\r" ? std::string("!017017\r") : std::string();
  };
  auto port = OpenFakePort(line);
  AddressSearch search;
  // The search object is reused, and each RunSearch starts it afresh from 00.
  EXPECT_EQ(RunSearch(search, *port).back().candidate, u"01");
  line->answer = [](const std::string& probe) {
    return probe == "$03M\r" ? std::string(">+01.000\r") : std::string();
  };
  // A reply that does not begin with '!' names no address, so the probed 03 is credited.
  EXPECT_EQ(RunSearch(search, *port).back().candidate, u"03");
}

TEST(AddressSearch, FailedWritesMoveOnLikeSilence) {
  auto line = std::make_shared<FakeLine>();
  line->fail_writes = true;
  auto port = OpenFakePort(line);
  AddressSearch search;
  search.Start();
  EXPECT_EQ(search.Tick(*port).outcome, AddressSearch::Outcome::kNoAnswer);
  // A failed write counts as a silent probe, so the counter still moves on to 01.
  EXPECT_EQ(search.counter(), 1);
}

TEST(AddressSearch, PortClosedUnderTheSearchEndsIt) {
  auto line = std::make_shared<FakeLine>();
  auto port = OpenFakePort(line);
  AddressSearch search;
  search.Start();
  search.Tick(*port);
  // Clearing opened closes the fake port. The next tick ends the search without writing, so only
  // the 00 probe reaches the line.
  port->opened = false;
  EXPECT_EQ(search.Tick(*port).outcome, AddressSearch::Outcome::kPortClosed);
  EXPECT_TRUE(search.idle());
  EXPECT_EQ(line->writes.size(), 1u);
}

TEST(AddressSearch, ShowsItsProgressAndCanBeCancelled) {
  auto line = std::make_shared<FakeLine>();
  auto port = OpenFakePort(line);
  AddressSearch search;
  search.Start();
  EXPECT_EQ(search.ProgressText(), u"搜索/Search 00/FF");
  // After 0x3F probes, both the progress text and the next probe command show 3F in two upper-case
  // hex digits. The command is shown without the carriage return that is written to the line.
  for (int i = 0; i < 0x3F; ++i) search.Tick(*port);
  EXPECT_EQ(search.ProgressText(), u"搜索/Search 3F/FF");
  EXPECT_EQ(search.ProbeCommand(), u"$3FM");

  // A probe cut short by a Close does not count as probed.
  LineResult cancelled;
  cancelled.result = ExchangeResult::kReply;
  cancelled.cancelled = true;
  // Probed is fed a result directly: one flagged cancelled reads as no answer even though it says
  // kReply, and the counter does not advance.
  EXPECT_EQ(search.Probed(cancelled).outcome, AddressSearch::Outcome::kNoAnswer);
  EXPECT_EQ(search.counter(), 0x3F);

  // Cancel resets the counter to 0 and leaves the search idle.
  const AddressSearch::TickResult end = search.Cancel();
  EXPECT_EQ(end.outcome, AddressSearch::Outcome::kCancelled);
  EXPECT_EQ(end.message, u"搜索已取消/Search cancelled");
  EXPECT_TRUE(search.idle());
  EXPECT_EQ(search.counter(), 0);
}

}  // namespace
}  // namespace qelmor
