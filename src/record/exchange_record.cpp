// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/exchange_record.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "codec/frame_text.h"
#include "record/broken_down_time.h"

namespace qelmor {

namespace {

// They bracket a note's text; note() strips the stamp and these markers back off by their sizes,
// so MakeNoteEntry and note() must use the same pair.
constexpr std::u16string_view kNoteOpen = u"—— ";
constexpr std::u16string_view kNoteClose = u" ——";

// Seconds from 1970 of a broken-down UTC time (no time zone involved).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counts days, not seconds, since 1970-01-01: the year starts in March so the leap day comes
  // last, and 400-year eras keep negative years right; for 1970-01-01, y=1969, era 4, yoe 369, doy
  // 306, doe 135080, and 4*146097+135080-719468 = 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
// Reads the fields as if they were UTC, so the difference of two field sets is a plain count of
// seconds.
std::int64_t FieldSeconds(const std::tm& t) {
  return DaysFromCivil(t.tm_year + 1900, static_cast<unsigned>(t.tm_mon + 1),
                       static_cast<unsigned>(t.tm_mday)) *
             86400 +
         t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

}  // namespace

RecordTime::RecordTime(const std::tm& local_time) : local(local_time) {
  // The fields are local time; the zone's offset at that time turns them
  // into an instant.
  std::tm copy = local_time;
  // mktime gets a copy because it normalises its argument; when it gives -1 the offset is 0 and
  // the fields are read as UTC. At UTC+8, local 12:00 maps to 04:00 UTC, so the offset is 28800 s,
  // utc_offset_min 480 and unix_ms the instant of 04:00 UTC.
  const std::time_t seconds = std::mktime(&copy);
  const std::int64_t offset =
      seconds == -1 ? 0 : FieldSeconds(local_time) - FieldSeconds(UtcOf(seconds));
  utc_offset_min = static_cast<std::int16_t>(offset / 60);
  unix_ms = (FieldSeconds(local_time) - offset) * 1000;
}

RecordTime RecordTimeAt(std::chrono::system_clock::time_point instant) {
  const auto ms =
      std::chrono::floor<std::chrono::milliseconds>(instant.time_since_epoch()).count();
  // Floors toward minus infinity so a moment before 1970 gets the second it lies in: ms -1 gives
  // (-1-999)/1000 = -1, not 0.
  const std::int64_t seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  RecordTime time;
  time.local = LocalOf(static_cast<std::time_t>(seconds));
  time.unix_ms = ms;
  time.utc_offset_min = static_cast<std::int16_t>((FieldSeconds(time.local) - seconds) / 60);
  return time;
}

RecordTime LocalNow() {
  return RecordTimeAt(std::chrono::system_clock::now());
}

std::u16string_view TextBeforeNul(std::u16string_view text) {
  return text.substr(0, text.find(u'\0'));
}

namespace {

std::u16string Stamp(const RecordTime& at) {
  const std::tm& time = at.local;
  // "%Y-%m-%d %X " of the classic locale, written out so that a locale the
  // process may have set cannot change it.
  char stamp[64];
  // A four-digit year gives exactly kStampSize (20) characters, which the RecordEntry accessors
  // count on.
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", time.tm_year + 1900,
                time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  return std::u16string(stamp, stamp + std::char_traits<char>::length(stamp));
}

}  // namespace

std::u16string FormatRecordLine(const RecordTime& time, std::u16string_view command,
                                std::u16string_view reply) {
  std::u16string line = Stamp(time);
  line += kSendLabel;
  const std::u16string_view shown_command = TextBeforeNul(command);
  line += LineBreaksAsSpaces(shown_command);
  // A NUL in the command means the rest was cut, so the reply label and reply are left out;
  // MakeRecordEntry sets has_reply by the same test.
  if (shown_command.size() == command.size()) {
    line += kReplyLabel;
    line += TextBeforeNul(reply);
  }
  line += u"\r\n";
  return line;
}

std::u16string RecordEditText(std::u16string_view text) {
  std::u16string shown;
  shown.reserve(text.size());
  // CR LF becomes one LF, a lone CR is dropped and a lone LF is kept: "a\rb\r\nc" gives "ab\nc".
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r') {
      shown += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == u'\n') {
      shown += u'\n';
      ++i;
    }
  }
  return shown;
}

std::u16string_view RecordEntry::command() const {
  if (is_note) return {};
  // min keeps substr's start inside the line, whose length is not checked here.
  const size_t at = std::min(line.size(), kStampSize + kSendLabel.size());
  return std::u16string_view(line).substr(at, command_size);
}

std::u16string_view RecordEntry::reply() const {
  if (!has_reply || is_note) return {};
  // The reply follows the stamp, send label, command and reply label and runs up to the closing CR
  // LF, the 2 taken off its end.
  const size_t at = kStampSize + kSendLabel.size() + command_size + kReplyLabel.size();
  if (line.size() < at + 2) return {};
  return std::u16string_view(line).substr(at, line.size() - 2 - at);
}

std::u16string_view RecordEntry::note() const {
  if (!is_note) return {};
  const size_t at = kStampSize + kNoteOpen.size();
  // A line too short for stamp, markers and CR LF gives an empty note instead of an out-of-range
  // substr.
  if (line.size() < at + kNoteClose.size() + 2) return {};
  return std::u16string_view(line).substr(at, line.size() - at - kNoteClose.size() - 2);
}

namespace {

void StampInstant(const RecordTime& time, RecordEntry& entry) {
  entry.unix_ms = time.unix_ms;
  entry.utc_offset_min = time.utc_offset_min;
}

}  // namespace

RecordEntry MakeRecordEntry(const RecordTime& time, std::u16string_view command,
                            std::u16string_view reply, ValueKind values, int format) {
  RecordEntry entry;
  entry.line = FormatRecordLine(time, command, reply);
  const std::u16string_view shown_command = TextBeforeNul(command);
  entry.command_size = static_cast<std::uint32_t>(shown_command.size());
  entry.has_reply = shown_command.size() == command.size();
  entry.values = values;
  entry.format = static_cast<std::int8_t>(format);
  StampInstant(time, entry);
  return entry;
}

RecordEntry MakeNoReplyEntry(const RecordTime& time, std::u16string_view command) {
  RecordEntry entry = MakeRecordEntry(time, command, {}, ValueKind::kNone);
  entry.no_reply = true;
  return entry;
}

RecordEntry MakeNoteEntry(const RecordTime& time, std::u16string_view text) {
  RecordEntry entry;
  entry.line = Stamp(time);
  entry.line += kNoteOpen;
  entry.line += LineBreaksAsSpaces(TextBeforeNul(text));
  entry.line += kNoteClose;
  entry.line += u"\r\n";
  entry.is_note = true;
  entry.has_reply = false;
  StampInstant(time, entry);
  return entry;
}

const size_t ExchangeRecord::kDefaultLimit = 15000;

const std::u16string& ExchangeRecord::Add(const RecordTime& time, std::u16string_view command,
                                          std::u16string_view reply, ValueKind values,
                                          int format) {
  return Push(MakeRecordEntry(time, command, reply, values, format));
}

const std::u16string& ExchangeRecord::AddNote(const RecordTime& time, std::u16string_view text) {
  return Push(MakeNoteEntry(time, text));
}

void ExchangeRecord::AddNoReply(const RecordTime& time, std::u16string_view command, bool shown) {
  RecordEntry entry = MakeNoReplyEntry(time, command);
  if (shown) {
    Push(std::move(entry));
    return;
  }
  // Not stored: the listeners see a local entry that ends with this call, so they must copy
  // whatever they keep.
  listeners.Tell(entry);
}

const std::u16string& ExchangeRecord::Push(RecordEntry entry) {
  entries.push_back(std::move(entry));
  // Each call adds one entry, so dropping at most one keeps the bound and keeps Add constant time.
  if (entries.size() > max_lines) {
    entries.pop_front();
    ++dropped_lines;
  }
  listeners.Tell(entries.back());
  return entries.back().line;
}

void ExchangeRecord::Clear() {
  entries.clear();
  dropped_lines = 0;
  clear_listeners.Tell();
}

void ExchangeRecord::set_limit(size_t lines) {
  // A limit of 0 becomes 1, so the record always keeps at least the newest line.
  max_lines = std::max<size_t>(lines, 1);
  while (entries.size() > max_lines) {
    entries.pop_front();
    ++dropped_lines;
  }
}

std::u16string ExchangeRecord::Text() const {
  size_t length = 0;
  for (const auto& e : entries) length += e.line.size();
  std::u16string text;
  text.reserve(length);
  // Entries are stored oldest first; walking them backwards gives the newest-first text.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) text += it->line;
  return text;
}

}  // namespace qelmor
