// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/poll_scheduler.h"

#include <algorithm>

namespace qelmor {

PollScheduler::PollScheduler(std::vector<Poll> polls_in, PollExchange& exchange, Clock& clock)
    : exchange(exchange), clock(clock) {
  // Each poll is checked once. Only a good one gets its request and head, which is why
  // dereferencing RecogniseRequest is limited to those. Bad entries stay, so indexes match the
  // table.
  polls.reserve(polls_in.size());
  for (Poll& poll : polls_in) {
    Entry entry;
    entry.check = CheckPoll(poll);
    if (entry.check.ok()) {
      entry.request = PollRequest(poll);
      entry.head = *RecogniseRequest(entry.request);
    }
    entry.poll = std::move(poll);
    polls.push_back(std::move(entry));
  }
}

void PollScheduler::AllDueAt(TimePoint when) {
  for (Entry& entry : polls) {
    entry.due = when;
    // Without a last start, the next lag is measured from `due`, not from a start before the
    // pause.
    entry.last_start.reset();
  }
}

void PollScheduler::Start() {
  AllDueAt(clock.Now());
  is_paused = false;
  stopped = false;
}

void PollScheduler::Resume() {
  // Unlike Start, this leaves `stopped` as it is.
  AllDueAt(clock.Now());
  is_paused = false;
}

void PollScheduler::SetEnabled(size_t index, bool on) {
  Entry& entry = polls[index];
  // Turning on a poll that was off makes it due now; any other change keeps its due time.
  if (on && !entry.poll.enabled) {
    entry.due = clock.Now();
    entry.last_start.reset();
  }
  entry.poll.enabled = on;
}

ReplyCheck CheckAnswer(const ModbusRequestHead& head, const PollAnswer& answer) {
  // A framing fault outranks the reply check; `cut_short` only relabels a bad verdict.
  if (answer.framing != ReplyFault::kNone) return {ReplyVerdict::kBad, 0, answer.framing};
  ReplyCheck check = CheckReply(head, answer.reply);
  if (check.verdict == ReplyVerdict::kBad && answer.cut_short) check.fault = ReplyFault::kCutShort;
  return check;
}

PollOutcome PollScheduler::Record(Entry& entry, const PollAnswer& answer) {
  PollStatus& status = entry.status;
  ReplyCheck check;
  // When the line is not a reply, `check` stays default-built, and its verdict alone picks the
  // count.
  if (answer.line == PollAnswer::Line::kReply) check = CheckAnswer(entry.head, answer);
  status.last_check = check;
  switch (check.verdict) {
    case ReplyVerdict::kGood:
      ++status.good;
      status.last_reply = clock.Now();
      // Values change only on a good reply, so the last good values stay after failures.
      status.values = PollValues(entry.poll, answer.reply);
      return PollOutcome::kGood;
    case ReplyVerdict::kException:
      ++status.exception;
      status.last_reply = clock.Now();
      return PollOutcome::kException;
    case ReplyVerdict::kBad:
    case ReplyVerdict::kNotJudged:
    case ReplyVerdict::kBroadcast:
      ++status.bad;
      return PollOutcome::kBadReply;
    case ReplyVerdict::kNoReply:
      break;
  }
  ++status.no_reply;
  return PollOutcome::kNoReply;
}

PollStep PollScheduler::RunNext() {
  if (stopped) return {PollStep::Kind::kStopped};
  if (is_paused) return {PollStep::Kind::kPaused};
  Entry* next = nullptr;
  for (Entry& entry : polls) {
    // The runnable poll due soonest; the strict `<` gives a tie to the one earlier in the table.
    if (Runs(entry) && (next == nullptr || entry.due < next->due)) next = &entry;
  }
  if (next == nullptr) return {PollStep::Kind::kIdle};
  const TimePoint start = clock.Now();
  if (next->due > start) {
    PollStep step{PollStep::Kind::kWaiting};
    // Rounded up so the wait never ends before `due`: 2.3 ms becomes 3 ms.
    step.wait = std::chrono::ceil<std::chrono::milliseconds>(next->due - start);
    return step;
  }
  const PollAnswer answer = exchange.Exchange(next->request);
  if (answer.line == PollAnswer::Line::kClosed) {
    // The stop sticks: every later call returns kStopped until Start clears it.
    stopped = true;
    return {PollStep::Kind::kStopped};
  }
  if (answer.line == PollAnswer::Line::kWriteFailed ||
      answer.line == PollAnswer::Line::kDeviceGone) {
    // Not the poll's fault: it runs again, first, when the device is back.
    is_paused = true;
    return {PollStep::Kind::kPaused};
  }
  PollStatus& status = next->status;
  const std::chrono::milliseconds period(next->poll.period_ms);
  // Measured from its last start, so a poll whose own exchange outlasts its
  // period is late too, though it never waits for another.
  const TimePoint expected = next->last_start ? *next->last_start + period : next->due;
  status.lag = std::max(std::chrono::milliseconds(0),
                        std::chrono::floor<std::chrono::milliseconds>(start - expected));
  status.late = status.lag * 2 >= period;
  next->last_start = start;
  if (status.late) ++status.late_count;
  ++status.cycles;
  PollStep step{PollStep::Kind::kServed};
  step.poll = static_cast<size_t>(next - polls.data());
  step.outcome = Record(*next, answer);
  status.last = step.outcome;
  // Keeps its rhythm while the line keeps up; behind, it queues after every
  // poll already waiting rather than catching up in a burst.
  next->due = std::max(next->due + period, clock.Now());
  return step;
}

std::u16string PollOutcomeText(PollOutcome outcome, const ReplyCheck& check) {
  switch (outcome) {
    case PollOutcome::kNone:
      return {};
    case PollOutcome::kGood:
      return u"正常/Good";
    case PollOutcome::kNoReply:
      return u"无回复/No reply";
    case PollOutcome::kException:
    // Exceptions and bad replies both describe themselves through the check's own text.
    case PollOutcome::kBadReply:
      return ReplyCheckText(check);
  }
  return {};
}

}  // namespace qelmor
