// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exchange record of a console: one line per exchange, newest first,
// kept in memory up to a bound (the newest lines; older ones live on only in
// a log file), and told to whoever listens (the log, the chart).

#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "record/listener_list.h"
#include "record/record_values.h"

namespace qelmor {

// The moment a record line is stamped with: its local time fields, and the
// same moment as an instant with milliseconds. Both come from one reading of
// the clock, so a line's second and its milliseconds always agree.
struct RecordTime {
  RecordTime() = default;
  // A fixed local time (tests, a time typed in): the instant of its second.
  RecordTime(const std::tm& local);  // NOLINT(google-explicit-constructor): a tm is a time
  std::tm local{};
  std::int64_t unix_ms = 0;
  std::int16_t utc_offset_min = 0;
};
// The record time of an instant, in the machine's time zone.
RecordTime RecordTimeAt(std::chrono::system_clock::time_point instant);

// The time a record line is stamped with; tests inject a fixed one.
using LocalClock = std::function<RecordTime()>;
RecordTime LocalNow();

// The parts of a record line between its time and its command, and between
// its command and its reply.
inline constexpr std::u16string_view kSendLabel = u"发送/Send：";
inline constexpr std::u16string_view kReplyLabel = u" 回复/Reply：";
// Where a record file's row has the reply of an exchange that brought none.
inline constexpr std::u16string_view kNoReply = u"无回复/No reply";
inline constexpr size_t kStampSize = 20;  // "YYYY-MM-DD HH:MM:SS "

// The text up to its first NUL (all of it when there is none).
std::u16string_view TextBeforeNul(std::u16string_view text);

// "YYYY-MM-DD HH:MM:SS 发送/Send：<command> 回复/Reply：<reply>\r\n". A NUL in
// the command or the reply ends the text; the CR LF still ends the line. A
// line break in the command shows as a space.
std::u16string FormatRecordLine(const RecordTime& time, std::u16string_view command,
                                std::u16string_view reply);

// The text a multi-line edit shows for record text: CR LF and a lone LF
// break the line, a lone CR is dropped (it is invisible in the record edit).
std::u16string RecordEditText(std::u16string_view text);

// One exchange of the record: the line as shown, and where its parts are,
// so a CSV row or a chart point is made from the same exchange.
struct RecordEntry {
  std::u16string line;
  std::int64_t unix_ms = 0;         // the line's time, with the milliseconds of the moment
  std::int16_t utc_offset_min = 0;  // of the line's local time
  ValueKind values = ValueKind::kNone;
  std::int8_t format = -1;  // the Modbus format the values are shown in; -1 none
  std::uint32_t command_size = 0;
  bool has_reply = true;  // false when a NUL cut the command (the line has no reply part)
  bool is_note = false;   // a note of the record's own (a gap in the line), not an exchange
  bool no_reply = false;  // nothing came back: the files say so where the reply would be

  std::u16string_view command() const;
  std::u16string_view reply() const;
  // A note's text; empty for an exchange.
  std::u16string_view note() const;
};

// Builds the entry of one exchange at `time` (the record line's seconds).
RecordEntry MakeRecordEntry(const RecordTime& time, std::u16string_view command,
                            std::u16string_view reply, ValueKind values, int format = -1);
// An exchange that brought nothing back: the line with an empty reply.
RecordEntry MakeNoReplyEntry(const RecordTime& time, std::u16string_view command);
// "YYYY-MM-DD HH:MM:SS —— <text> ——\r\n": a line that is no exchange.
RecordEntry MakeNoteEntry(const RecordTime& time, std::u16string_view text);

class ExchangeRecord {
 public:
  // The newest lines kept in memory by default; the rest only in a log file.
  // A line costs some 5 KB in the record edit, so this keeps a long loop's
  // window near what it takes after its first 10,000 lines.
  static const size_t kDefaultLimit;
  using Listener = ListenerList<const RecordEntry&>::Listener;
  using ClearListener = ListenerList<>::Listener;

  // Puts a new line on top, drops the oldest beyond the limit and tells the
  // listeners; constant time whatever the record's size.
  const std::u16string& Add(const RecordTime& time, std::u16string_view command,
                            std::u16string_view reply, ValueKind values = ValueKind::kNone,
                            int format = -1);
  // The same for a note (see MakeNoteEntry).
  const std::u16string& AddNote(const RecordTime& time, std::u16string_view text);
  // An exchange that brought nothing back (MakeNoReplyEntry): kept as a line
  // when `shown`, told to the listeners (the log keeps a row of every
  // exchange) either way.
  void AddNoReply(const RecordTime& time, std::u16string_view command, bool shown);
  void Clear();

  // At least 1; lines beyond a smaller limit are dropped at once.
  void set_limit(size_t lines);
  size_t limit() const { return max_lines; }
  // Lines dropped from memory since the last Clear.
  std::uint64_t dropped() const { return dropped_lines; }

  // Each listens while the Listening it gives lives.
  Listening AddListener(Listener listener) { return listeners.Add(std::move(listener)); }
  // Told when the record is emptied, on the thread that empties it.
  Listening AddClearListener(ClearListener listener) {
    return clear_listeners.Add(std::move(listener));
  }

  size_t size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }
  // Line 0 is the newest.
  const std::u16string& line(size_t index) const { return entry(index).line; }
  const RecordEntry& entry(size_t index) const { return entries[entries.size() - 1 - index]; }
  // The whole record as one string, newest line first.
  std::u16string Text() const;

 private:
  const std::u16string& Push(RecordEntry entry);

  std::deque<RecordEntry> entries;  // oldest first, so adding appends
  size_t max_lines = kDefaultLimit;
  std::uint64_t dropped_lines = 0;
  ListenerList<const RecordEntry&> listeners;
  ListenerList<> clear_listeners;
};

}  // namespace qelmor
