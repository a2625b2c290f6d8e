// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a register table's polls on one line: one exchange at a time, the
// poll due earliest first. When the line cannot keep up, a poll just served
// is due again no earlier than now, so every waiting poll comes before it
// again: none starves, each waits at most one exchange of every other poll,
// and a poll that falls half a period or more behind is marked late. A gone device
// pauses the polls until Resume; Stop ends them until Start.
//
// The scheduler itself never waits: RunNext performs at most one exchange
// (through the injected PollExchange) and says how long until the next poll
// is due, so whoever drives it (the port's worker, qelmor-cli) sleeps.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codec/modbus_reply.h"
#include "consoles/poll.h"
#include "serial/clock.h"

namespace qelmor {

// What one request brought back from the line.
struct PollAnswer {
  enum class Line {
    kReply,        // bytes came (reply holds them)
    kNoReply,      // nothing within the response time-out
    kWriteFailed,  // the request could not be written
    kDeviceGone,   // the device went (an adapter pulled, a connection lost)
    kClosed,       // the port was closed under the exchange
  };
  Line line = Line::kNoReply;
  std::vector<uint8_t> reply;  // an RTU frame (a Modbus TCP reply's unit id and PDU, CRC added)
  bool cut_short = false;  // the read timing, not the device, cut the reply off
  // A Modbus TCP reply whose header was wrong (kBadHeader, kWrongLength):
  // no frame to judge.
  ReplyFault framing = ReplyFault::kNone;
};

// What `answer` (with kReply) says to the request `head`: the RTU reply
// check, a wrong Modbus TCP header, or the read timing cutting it short.
ReplyCheck CheckAnswer(const ModbusRequestHead& head, const PollAnswer& answer);

// Performs one request → reply on the line (the fast read with the response
// time-out). Called on the thread that runs the scheduler, one call at a time.
class PollExchange {
 public:
  virtual ~PollExchange() = default;
  virtual PollAnswer Exchange(std::span<const uint8_t> request) = 0;
};

enum class PollOutcome { kNone, kGood, kNoReply, kException, kBadReply };

struct PollStatus {
  int good = 0;
  int no_reply = 0;
  int exception = 0;
  int bad = 0;
  PollOutcome last = PollOutcome::kNone;
  ReplyCheck last_check;  // names the exception or what was bad
  std::optional<std::chrono::steady_clock::time_point> last_reply;
  std::vector<uint16_t> values;  // of the last good reply (PollValues)
  // Its last exchange started half a period or more later than a period
  // after the one before (or after the polls started): the line cannot keep up.
  bool late = false;
  std::chrono::milliseconds lag{0};  // how much later it started than that
  int late_count = 0;
  int cycles = 0;  // exchanges done
};

struct PollStep {
  enum class Kind {
    kServed,   // poll `poll` had one exchange, ending in `outcome`
    kWaiting,  // nothing due for `wait`
    kIdle,     // no poll is on
    kPaused,   // the device has gone: nothing runs until Resume
    kStopped,  // stopped (the port closed): nothing runs until Start
  };
  Kind kind = Kind::kIdle;
  size_t poll = 0;
  PollOutcome outcome = PollOutcome::kNone;
  std::chrono::milliseconds wait{0};
};

class PollScheduler {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // Polls that do not check good are kept but never run. Starts stopped.
  PollScheduler(std::vector<Poll> polls, PollExchange& exchange, Clock& clock);

  // Start, Resume, SetEnabled and RunNext belong to the thread that runs the
  // polls (the port's worker). Every poll that is on is due now.
  void Start();
  // Any thread: no exchange starts after it until Start (one running ends
  // as the port's close cuts it).
  void Stop() { stopped = true; }
  // The device came back: every poll is due now.
  void Resume();
  bool paused() const { return is_paused; }
  bool running() const { return !stopped && !is_paused; }

  // Runs the poll due first, when one is due.
  PollStep RunNext();

  void SetEnabled(size_t index, bool on);
  // Before Start: the poll goes on from `status` (its counts, lateness and
  // last values) rather than from nothing.
  void KeepStatus(size_t index, PollStatus status) { polls[index].status = std::move(status); }

  size_t size() const { return polls.size(); }
  const Poll& poll(size_t index) const { return polls[index].poll; }
  const PollStatus& status(size_t index) const { return polls[index].status; }
  const PollCheck& check(size_t index) const { return polls[index].check; }

 private:
  struct Entry {
    Poll poll;
    PollCheck check;
    std::vector<uint8_t> request;
    ModbusRequestHead head;
    TimePoint due;
    std::optional<TimePoint> last_start;  // since Start, Resume or being turned on
    PollStatus status;
  };
  bool Runs(const Entry& entry) const { return entry.poll.enabled && entry.check.ok(); }
  void AllDueAt(TimePoint when);
  PollOutcome Record(Entry& entry, const PollAnswer& answer);

  std::vector<Entry> polls;
  PollExchange& exchange;
  Clock& clock;
  std::atomic<bool> stopped{true};
  bool is_paused = false;
};

// "正常/Good" ... for a poll's status line; the exception named.
std::u16string PollOutcomeText(PollOutcome outcome, const ReplyCheck& check);

}  // namespace qelmor
