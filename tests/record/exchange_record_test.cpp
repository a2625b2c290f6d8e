// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/exchange_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_line.h"

namespace qelmor {
namespace {

using testing::FixedTime;

TEST(RecordLine, TimeLabelsCommandReplyAndLineEnd) {
  // Each line is the time, the send label and command, the reply label and reply, then CR LF.
  EXPECT_EQ(FormatRecordLine(FixedTime(), u"$01M", u"!01ADAM"),
            u"2023-09-14 08:05:09 发送/Send：$01M 回复/Reply：!01ADAM\r\n");
}

TEST(RecordLine, ReplyEndingInCarriageReturnKeepsIt) {
  // The reply's own CR is kept, so the line ends CR CR LF.
  EXPECT_EQ(FormatRecordLine(FixedTime(), u"#01", u">+1.0\r"),
            u"2023-09-14 08:05:09 发送/Send：#01 回复/Reply：>+1.0\r\r\n");
}

TEST(RecordLine, LineBreakInTheCommandNeverSplitsTheLine) {
  // A CR LF pair and a lone LF each become one space, so "$01\r\nM\n" is written as "$01 M ".
  EXPECT_EQ(FormatRecordLine(FixedTime(), u"$01\r\nM\n", u"!01"),
            u"2023-09-14 08:05:09 发送/Send：$01 M  回复/Reply：!01\r\n");
}

TEST(RecordLine, NulEndsTheLineText) {
  // Anything from a NUL onward is dropped.
  const std::u16string reply(u"!01\0tail", 8);
  EXPECT_EQ(FormatRecordLine(FixedTime(), u"$01M", reply),
            u"2023-09-14 08:05:09 发送/Send：$01M 回复/Reply：!01\r\n");
  const std::u16string command(
      u"$0\0"
      u"1M",
      5);
  // A NUL in the command ends the whole line, so the reply label and reply are not written at all.
  EXPECT_EQ(FormatRecordLine(FixedTime(), command, u"!01"),
            u"2023-09-14 08:05:09 发送/Send：$0\r\n");
}

TEST(RecordLine, ClassicTimeFieldsArePadded) {
  std::tm time{};
  // tm_year counts from 1900 and tm_mon from 0. Single-digit fields are zero-padded to two digits.
  time.tm_year = 100;
  time.tm_mon = 0;
  time.tm_mday = 2;
  time.tm_hour = 23;
  time.tm_min = 0;
  time.tm_sec = 59;
  EXPECT_EQ(FormatRecordLine(time, u"", u"").substr(0, 20), u"2000-01-02 23:00:59 ");
}

TEST(ExchangeRecord, NewestLineFirstAndClear) {
  ExchangeRecord record;
  record.Add(FixedTime(), u"a", u"1");
  record.Add(FixedTime(), u"b", u"2");
  ASSERT_EQ(record.size(), 2u);
  // Index 0 is the newest line, and Text joins the lines newest first.
  EXPECT_EQ(record.line(0), FormatRecordLine(FixedTime(), u"b", u"2"));
  EXPECT_EQ(record.Text(),
            FormatRecordLine(FixedTime(), u"b", u"2") + FormatRecordLine(FixedTime(), u"a", u"1"));
  int cleared = 0;
  const Listening listening = record.AddClearListener([&cleared] { ++cleared; });
  record.Clear();
  EXPECT_TRUE(record.empty());
  EXPECT_EQ(record.Text(), u"");
  EXPECT_EQ(cleared, 1);
}

// A listener is told while its Listening lives, and only then; either the
// record or the Listening may end first (a window's panes outlive its
// console).
TEST(ExchangeRecordListeners, ToldWhileTheirListeningLives) {
  auto record = std::make_unique<ExchangeRecord>();
  std::vector<std::string> told;
  auto listen = [&](std::string name) {
    return record->AddListener([&told, name](const RecordEntry&) { told.push_back(name); });
  };
  Listening a = listen("a");
  Listening b = listen("b");
  {
    // c is told only while its scope lasts, so it hears the first Add but not later ones.
    Listening c = listen("c");
    record->Add(FixedTime(), u"1", u"");
  }
  EXPECT_EQ(told, (std::vector<std::string>{"a", "b", "c"}));

  told.clear();
  // After Reset, b is never told again. A moved-from Listening hands the subscription to its new
  // owner.
  b.Reset();
  Listening moved = std::move(a);  // still listening, through its new owner
  Listening d = listen("d");
  record->Add(FixedTime(), u"2", u"");
  // AddNoReply notifies the listeners just as Add does.
  record->AddNoReply(FixedTime(), u"3", false);
  EXPECT_EQ(told, (std::vector<std::string>{"a", "d", "a", "d"}));

  record.reset();  // the record first: its Listenings end harmlessly after
  moved.Reset();
  d = Listening();
}

// A listener that ends its own Listening, or another's, while the record
// tells them: the rest are told as before, the ended ones never again.
TEST(ExchangeRecordListeners, EndedWhileTold) {
  ExchangeRecord record;
  std::vector<std::string> told;
  Listening first;
  Listening second;
  Listening third;
  first = record.AddListener([&](const RecordEntry&) {
    told.push_back("first");
    // first ends itself during the first notification, and second ends third before third's turn.
    // On the second Add only second is told.
    first.Reset();
  });
  second = record.AddListener([&](const RecordEntry&) {
    told.push_back("second");
    third.Reset();
  });
  third = record.AddListener([&](const RecordEntry&) { told.push_back("third"); });
  record.Add(FixedTime(), u"1", u"");
  record.Add(FixedTime(), u"2", u"");
  EXPECT_EQ(told, (std::vector<std::string>{"first", "second", "second"}));

  int cleared = 0;
  {
    const Listening listening = record.AddClearListener([&cleared] { ++cleared; });
    record.Clear();
  }
  // The clear listener's Listening has ended by now, so this Clear leaves the count at 1.
  record.Clear();
  EXPECT_EQ(cleared, 1);
}

TEST(RecordEditText, LineBreaksAndLoneCarriageReturns) {
  // CR LF becomes LF, a CR just before CR LF is dropped, and a trailing lone CR is dropped.
  EXPECT_EQ(RecordEditText(u"a\r\nb\r\n"), u"a\nb\n");
  EXPECT_EQ(RecordEditText(u"x>1\r\r\n"), u"x>1\n");
  EXPECT_EQ(RecordEditText(u"a\nb\r"), u"a\nb");
}

}  // namespace
}  // namespace qelmor
