// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a console's line has done since its record was last cleared: how many
// exchanges, how their replies came out, and how long replies took.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codec/modbus_reply.h"

namespace qelmor {

class LineStatistics {
 public:
  enum class Reply { kNone, kGood, kBad };  // Bad also for an exception reply

  // One written exchange; `reply_time` from the write's end to the reply's
  // last byte, when anything came.
  void Count(Reply reply, std::optional<std::chrono::microseconds> reply_time);
  void Reset() { *this = LineStatistics(); }

  uint64_t exchanges() const { return good_ + no_reply_ + bad_; }
  uint64_t good() const { return good_; }
  uint64_t no_reply() const { return no_reply_; }
  uint64_t bad() const { return bad_; }
  // Times over the exchanges that received something; nullopt before the first.
  std::optional<std::chrono::microseconds> last_time() const;
  std::optional<std::chrono::microseconds> min_time() const;
  std::optional<std::chrono::microseconds> mean_time() const;
  std::optional<std::chrono::microseconds> max_time() const;

  // The line under the record: "交换/Exchanges 3  正常/Good 2  无回复/No reply 1
  // 错误/Bad 0  回复时间/Reply ms 最近/last 3.2 最小/min 2.9 平均/mean 3.1 最大/max 4.0".
  std::u16string Text() const;

 private:
  uint64_t good_ = 0;
  uint64_t no_reply_ = 0;
  uint64_t bad_ = 0;
  uint64_t timed_ = 0;
  std::chrono::microseconds last_{0};
  std::chrono::microseconds min_{0};
  std::chrono::microseconds max_{0};
  std::chrono::microseconds total_{0};
};

// How the Modbus console counts a checked reply: an unjudged one (the frame
// sent was not a request) counts as good.
LineStatistics::Reply CountedAs(const ReplyCheck& check);
// How the character console counts a reply: good when it ends with the CR
// its device closes every reply with.
LineStatistics::Reply CountedAs(std::u16string_view text_reply);

}  // namespace qelmor
