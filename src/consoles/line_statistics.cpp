// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/line_statistics.h"

#include <algorithm>
#include <cstdio>

namespace qelmor {
namespace {

// Widens each byte by itself, so only ASCII text comes through unchanged.
std::u16string Ascii(const char* text) {
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

std::u16string Number(uint64_t value) {
  return Ascii(std::to_string(value).c_str());
}

// Shows microseconds as milliseconds with one decimal: 3240 µs gives "3.2".
std::u16string Milliseconds(std::chrono::microseconds time) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(time.count()) / 1000.0);
  return Ascii(text);
}

}  // namespace

// Only exchanges with a reply add to the times. The first timed one seeds min and max; otherwise
// their zero starting values would stay as the minimum.
void LineStatistics::Count(Reply reply, std::optional<std::chrono::microseconds> reply_time) {
  switch (reply) {
    case Reply::kNone:
      ++no_reply_;
      return;  // a time without a reply means nothing
    case Reply::kGood:
      ++good_;
      break;
    case Reply::kBad:
      ++bad_;
      break;
  }
  if (!reply_time) return;
  last_ = *reply_time;
  min_ = timed_ == 0 ? last_ : std::min(min_, last_);
  max_ = timed_ == 0 ? last_ : std::max(max_, last_);
  total_ += last_;
  ++timed_;
}

std::optional<std::chrono::microseconds> LineStatistics::last_time() const {
  if (timed_ == 0) return std::nullopt;
  return last_;
}

std::optional<std::chrono::microseconds> LineStatistics::min_time() const {
  if (timed_ == 0) return std::nullopt;
  return min_;
}

std::optional<std::chrono::microseconds> LineStatistics::mean_time() const {
  if (timed_ == 0) return std::nullopt;
  // Integer division of the total: three replies that together took 10000 µs give a mean of 3333
  // µs.
  return total_ / static_cast<int64_t>(timed_);
}

std::optional<std::chrono::microseconds> LineStatistics::max_time() const {
  if (timed_ == 0) return std::nullopt;
  return max_;
}

// The time part appears only once some reply has been timed, so mean_time() always holds a value
// where it is read here.
std::u16string LineStatistics::Text() const {
  std::u16string text = u"交换/Exchanges " + Number(exchanges()) + u"  正常/Good " + Number(good_) +
                        u"  无回复/No reply " + Number(no_reply_) + u"  错误/Bad " + Number(bad_);
  if (timed_ > 0) {
    text += u"  回复时间/Reply ms 最近/last " + Milliseconds(last_) + u" 最小/min " +
            Milliseconds(min_) + u" 平均/mean " + Milliseconds(*mean_time()) + u" 最大/max " +
            Milliseconds(max_);
  }
  return text;
}

// An exception reply counts as bad, and so does any verdict not listed.
LineStatistics::Reply CountedAs(const ReplyCheck& check) {
  switch (check.verdict) {
    case ReplyVerdict::kNoReply:
      return LineStatistics::Reply::kNone;
    case ReplyVerdict::kGood:
    case ReplyVerdict::kNotJudged:
    case ReplyVerdict::kBroadcast:
      return LineStatistics::Reply::kGood;
    case ReplyVerdict::kException:
    case ReplyVerdict::kBad:
      break;
  }
  return LineStatistics::Reply::kBad;
}

// Only the last character is looked at: "OK\r" counts as good, "OK" as bad, and an empty reply as
// none.
LineStatistics::Reply CountedAs(std::u16string_view text_reply) {
  if (text_reply.empty()) return LineStatistics::Reply::kNone;
  return text_reply.back() == u'\r' ? LineStatistics::Reply::kGood : LineStatistics::Reply::kBad;
}

}  // namespace qelmor
