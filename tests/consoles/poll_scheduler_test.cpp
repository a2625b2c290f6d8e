// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/poll_scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <vector>

#include "codec/modbus_frame.h"
#include "codec/utf8.h"

namespace qelmor {
namespace {

using namespace std::chrono_literals;
using Kind = PollStep::Kind;

// Time moves only when Sleep is called or an exchange adds its duration, so every instant in these
// tests is exact.
class FakeClock : public Clock {
 public:
  void Sleep(int milliseconds) override { now += std::chrono::milliseconds(milliseconds); }
  std::chrono::steady_clock::time_point Now() override { return now; }
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
};

// A line whose slaves answer after `duration` of the fake clock: register N
// holds N, coil N is on for even N. A slave can be silent, answer with an
// exception or with a bad CRC; the device can go or the port close.
class FakeSlaves : public PollExchange {
 public:
  explicit FakeSlaves(FakeClock& clock) : clock(clock) {}

  // Runs the exchange synchronously: it advances the clock by `duration`, logs slave, begin and
  // end, then builds an answer from the line state and the slave's behaviour.
  PollAnswer Exchange(std::span<const uint8_t> request) override {
    ++calls;
    // `inside` is true only while this call advances the clock, so a second Exchange starting
    // before the first returns fails here.
    EXPECT_FALSE(inside) << "two exchanges at once";
    inside = true;
    const auto begin = clock.now;
    clock.now += duration;
    served.push_back({request[0], begin, clock.now});
    inside = false;
    PollAnswer answer;
    answer.line = line;
    // A line state other than a reply (gone, failed write, closed) comes back with no bytes, and
    // no slave behaviour is applied.
    if (line != PollAnswer::Line::kReply) return answer;
    const uint8_t slave = request[0];
    const uint8_t function = request[1];
    // Start address and quantity are read big-endian from request bytes 2–5.
    const int address = (request[2] << 8) | request[3];
    const int quantity = (request[4] << 8) | request[5];
    const Behaviour behaviour = behaviours.count(slave) ? behaviours[slave] : Behaviour::kGood;
    if (behaviour == Behaviour::kSilent) {
      answer.line = PollAnswer::Line::kNoReply;
      return answer;
    }
    std::vector<uint8_t> reply{slave, function};
    // An exception reply sets the function's high bit and carries code 2.
    if (behaviour == Behaviour::kException) {
      reply[1] |= 0x80;
      reply.push_back(2);
    } else if (function <= 2) {
      reply.push_back(static_cast<uint8_t>((quantity + 7) / 8));
      for (int byte = 0; byte < (quantity + 7) / 8; ++byte) {
        uint8_t bits = 0;
        for (int bit = 0; bit < 8; ++bit) {
          if ((address + byte * 8 + bit) % 2 == 0) bits = static_cast<uint8_t>(bits | (1 << bit));
        }
        reply.push_back(bits);
      }
    } else {
      // Registers take two bytes each, high byte first, and register N holds N.
      reply.push_back(static_cast<uint8_t>(quantity * 2));
      for (int i = 0; i < quantity; ++i) {
        reply.push_back(static_cast<uint8_t>((address + i) >> 8));
        reply.push_back(static_cast<uint8_t>(address + i));
      }
    }
    // Two bytes are reserved and AppendCrc is given only the frame before them. The 5-byte reply
    // in port_poll_exchange_test likewise gets its CRC in bytes 5 and 6.
    reply.resize(reply.size() + 2);
    AppendCrc(reply.data(), static_cast<uint16_t>(reply.size() - 2));
    // Flipping the last byte spoils only the CRC, so the frame is otherwise well formed.
    if (behaviour == Behaviour::kBadCrc) reply.back() ^= 0xFF;
    answer.reply = reply;
    return answer;
  }

  enum class Behaviour { kGood, kSilent, kException, kBadCrc };
  struct Served {
    uint8_t slave;
    std::chrono::steady_clock::time_point begin, end;
  };
  // The clock is held by reference, so it must outlive this object; Fixture arranges that.
  FakeClock& clock;
  std::chrono::milliseconds duration{20};
  PollAnswer::Line line = PollAnswer::Line::kReply;
  // A slave missing from the map behaves as kGood.
  std::map<uint8_t, Behaviour> behaviours;
  std::vector<Served> served;
  int calls = 0;
  bool inside = false;
};

// The name and slave id match, so `served.slave` tells which poll an exchange belonged to.
// Function and the other fields keep Poll's defaults.
Poll RegisterPoll(int slave, int period_ms, int start = 0, int quantity = 4) {
  Poll poll;
  poll.name = u"slave " + FromUtf8(std::to_string(slave));
  poll.slave = slave;
  poll.start = start;
  poll.quantity = quantity;
  poll.period_ms = period_ms;
  return poll;
}

// Drives the scheduler as its worker would: sleeps while nothing is due.
std::vector<PollStep> Drive(PollScheduler& scheduler, FakeClock& clock, int exchanges) {
  // Each kWaiting is answered by sleeping exactly the asked wait. Any kind other than kWaiting or
  // kServed (stopped, paused, idle) ends the run early with fewer steps. The guard bounds the loop
  // if nothing is ever served.
  std::vector<PollStep> steps;
  for (int guard = 0; guard < 100000 && static_cast<int>(steps.size()) < exchanges; ++guard) {
    const PollStep step = scheduler.RunNext();
    if (step.kind == Kind::kWaiting) {
      clock.Sleep(static_cast<int>(step.wait.count()));
    } else if (step.kind == Kind::kServed) {
      steps.push_back(step);
    } else {
      break;
    }
  }
  return steps;
}

// `clock` is declared before `line` because members initialise in declaration order and `line`
// takes a reference to it.
struct Fixture {
  FakeClock clock;
  FakeSlaves line{clock};
};

TEST(PollScheduler, ServesEveryPollInTurnWhenTheLineCannotKeepUp) {
  // Four polls that all want the line back to back; the line is slower.
  Fixture f;
  // Each exchange takes 50 ms, far longer than the fast polls' 10 ms period.
  f.line.duration = 50ms;
  PollScheduler scheduler({RegisterPoll(1, 10), RegisterPoll(2, 10), RegisterPoll(3, 1000),
                           RegisterPoll(4, 10)},
                          f.line, f.clock);
  // Start must come first; before it RunNext only reports kStopped.
  scheduler.Start();
  const std::vector<PollStep> steps = Drive(scheduler, f.clock, 200);
  ASSERT_EQ(steps.size(), 200U);
  // Among the three fast polls, every window of three exchanges between the
  // slow poll's turns serves each of them: none starves, none runs twice ahead.
  std::vector<size_t> fast;
  for (const PollStep& step : steps) {
    // Index 2 is slave 3, the 1000 ms poll.
    if (step.poll != 2) fast.push_back(step.poll);
  }
  // If no three consecutive fast serves repeat a poll, the three run in strict rotation.
  for (size_t i = 0; i + 3 <= fast.size(); ++i) {
    EXPECT_NE(fast[i], fast[i + 1]) << i;
    EXPECT_NE(fast[i], fast[i + 2]) << i;
  }
  // The slow poll keeps its period within one round of the others.
  std::vector<std::chrono::steady_clock::time_point> slow;
  for (const auto& served : f.line.served) {
    if (served.slave == 3) slow.push_back(served.begin);
  }
  // 200 exchanges of 50 ms span 10 s, so the once-a-second poll runs about ten times.
  ASSERT_GE(slow.size(), 9U);
  for (size_t i = 1; i < slow.size(); ++i) {
    // Each slow start is due exactly i seconds after its first. It may wait behind at most three
    // 50 ms exchanges already on the line.
    const auto on_time = slow[0] + static_cast<int>(i) * 1000ms;
    EXPECT_GE(slow[i], on_time) << i;
    EXPECT_LE(slow[i], on_time + 3 * 50ms) << i;
  }
  // The fast polls fall behind their 10 ms period, but the slow one stays on its own.
  EXPECT_TRUE(scheduler.status(0).late);
  EXPECT_FALSE(scheduler.status(2).late);
}

TEST(PollScheduler, KeepsEachPollsPeriodWhileTheLineKeepsUp) {
  Fixture f;
  f.line.duration = 20ms;
  PollScheduler scheduler({RegisterPoll(1, 100), RegisterPoll(2, 250)}, f.line, f.clock);
  // Both polls are due at the start, so each period counts from here.
  const auto started = f.clock.now;
  scheduler.Start();
  Drive(scheduler, f.clock, 40);
  std::map<uint8_t, std::vector<std::chrono::steady_clock::time_point>> starts;
  for (const auto& served : f.line.served) starts[served.slave].push_back(served.begin);
  for (const auto& [slave, times] : starts) {
    const auto period = slave == 1 ? 100ms : 250ms;
    // On its rhythm, delayed at most by the other's exchange.
    for (size_t i = 0; i < times.size(); ++i) {
      const auto on_time = started + static_cast<int>(i) * period;
      EXPECT_GE(times[i], on_time);
      // Both are due together at the start, so slave 2 first waits for slave 1's 20 ms; later they
      // collide at most once per rhythm.
      EXPECT_LE(times[i], on_time + 20ms);
    }
  }
  // While the line keeps up, no poll is ever marked late.
  for (size_t i = 0; i < scheduler.size(); ++i) {
    EXPECT_FALSE(scheduler.status(i).late);
    EXPECT_EQ(scheduler.status(i).late_count, 0);
  }
}

TEST(PollScheduler, SaysWhichPollsAreLateAndWhenTheyCatchUp) {
  Fixture f;
  // Three polls of 100 ms need 180 ms a round, so the line cannot keep up.
  f.line.duration = 60ms;  // three polls of 100 ms need 180 ms a round
  PollScheduler scheduler({RegisterPoll(1, 100), RegisterPoll(2, 100), RegisterPoll(3, 100)},
                          f.line, f.clock);
  scheduler.Start();
  Drive(scheduler, f.clock, 30);
  int late = 0;
  for (size_t i = 0; i < scheduler.size(); ++i) {
    late += scheduler.status(i).late ? 1 : 0;
    // late_count stays above zero afterwards; only `late` and `lag` recover.
    EXPECT_GT(scheduler.status(i).late_count, 0) << i;
  }
  EXPECT_GT(late, 0);
  // The line gets quick again: after a round or two nobody is late.
  f.line.duration = 5ms;
  Drive(scheduler, f.clock, 30);
  for (size_t i = 0; i < scheduler.size(); ++i) {
    EXPECT_FALSE(scheduler.status(i).late) << i;
    // Once caught up, the lag stays below one period.
    EXPECT_LT(scheduler.status(i).lag, 100ms) << i;
  }
}

TEST(PollScheduler, NeverOverlapsExchangesNorCatchesUpInABurst) {
  Fixture f;
  f.line.duration = 350ms;  // longer than the poll's period
  PollScheduler scheduler({RegisterPoll(1, 100)}, f.line, f.clock);
  scheduler.Start();
  // A single 350 ms exchange takes the poll past three of its 100 ms due times.
  Drive(scheduler, f.clock, 1);
  f.line.duration = 10ms;
  Drive(scheduler, f.clock, 3);
  ASSERT_EQ(f.line.served.size(), 4U);
  for (size_t i = 1; i < f.line.served.size(); ++i) {
    EXPECT_GE(f.line.served[i].begin, f.line.served[i - 1].end);
  }
  // Once after the long exchange, then on its period again: not three at once.
  EXPECT_EQ(f.line.served[1].begin - f.line.served[0].begin, 350ms);
  EXPECT_EQ(f.line.served[2].begin - f.line.served[1].begin, 100ms);
  EXPECT_EQ(f.line.served[3].begin - f.line.served[2].begin, 100ms);
  // Its own exchange outlasted its period: late, though it waited for nobody.
  PollScheduler alone({RegisterPoll(1, 100)}, f.line, f.clock);
  f.line.duration = 150ms;
  alone.Start();
  Drive(alone, f.clock, 2);
  EXPECT_TRUE(alone.status(0).late);
  // With 150 ms exchanges, the run due at 100 ms can begin only at 150 ms, 50 ms behind.
  EXPECT_EQ(alone.status(0).lag, 50ms);
}

TEST(PollScheduler, WaitsUntilThePollDueFirst) {
  Fixture f;
  PollScheduler scheduler({RegisterPoll(1, 500), RegisterPoll(2, 200)}, f.line, f.clock);
  scheduler.Start();
  // Both polls are due at Start and run in index order, each taking the default 20 ms.
  EXPECT_EQ(scheduler.RunNext().poll, 0U);
  EXPECT_EQ(scheduler.RunNext().poll, 1U);
  const PollStep step = scheduler.RunNext();
  EXPECT_EQ(step.kind, Kind::kWaiting);
  // Poll 1 was due at Start, so its next turn is at 200 ms, earlier than poll 0's at 500 ms. Forty
  // ms have passed, so it waits 160 ms.
  EXPECT_EQ(step.wait, 200ms - 40ms);  // due 200 ms after the start; now 40 ms in
  EXPECT_EQ(f.line.calls, 2);
}

TEST(PollScheduler, StopsUntilStartedAndWhenThePortCloses) {
  Fixture f;
  PollScheduler scheduler({RegisterPoll(1, 100)}, f.line, f.clock);
  EXPECT_EQ(scheduler.RunNext().kind, Kind::kStopped);  // not started yet
  scheduler.Start();
  EXPECT_EQ(scheduler.RunNext().kind, Kind::kServed);
  // After Stop, even a poll a full second overdue makes no exchange.
  scheduler.Stop();
  f.clock.Sleep(1000);
  EXPECT_EQ(scheduler.RunNext().kind, Kind::kStopped);
  EXPECT_EQ(f.line.calls, 1);
  scheduler.Start();
  // A closed port ends the running state; a gone device only pauses it.
  f.line.line = PollAnswer::Line::kClosed;  // closed under the exchange
  EXPECT_EQ(scheduler.RunNext().kind, Kind::kStopped);
  EXPECT_FALSE(scheduler.running());
  // The exchange cut by the close counts neither as a cycle nor as no reply.
  EXPECT_EQ(scheduler.status(0).cycles, 1);  // the cut exchange counts for nothing
  EXPECT_EQ(scheduler.status(0).no_reply, 0);
}

TEST(PollScheduler, PausesOnAGoneDeviceAndResumesOnReconnect) {
  // A write failure pauses the scheduler just as a gone device does.
  for (const auto why : {PollAnswer::Line::kDeviceGone, PollAnswer::Line::kWriteFailed}) {
    Fixture f;
    PollScheduler scheduler({RegisterPoll(1, 100), RegisterPoll(2, 100)}, f.line, f.clock);
    scheduler.Start();
    Drive(scheduler, f.clock, 4);
    // 100 ms later both polls are due again, so the next RunNext reaches the line.
    f.clock.Sleep(100);
    f.line.line = why;
    EXPECT_EQ(scheduler.RunNext().kind, Kind::kPaused);
    EXPECT_TRUE(scheduler.paused());
    const int calls = f.line.calls;
    f.clock.Sleep(5000);
    EXPECT_EQ(scheduler.RunNext().kind, Kind::kPaused);
    EXPECT_EQ(f.line.calls, calls);  // nothing written while the device is away
    f.line.line = PollAnswer::Line::kReply;
    // Resume is what restarts a paused scheduler; both polls are then due at once.
    scheduler.Resume();
    // Both at once, in order, and not marked late for the gap.
    const std::vector<PollStep> steps = Drive(scheduler, f.clock, 2);
    ASSERT_EQ(steps.size(), 2U);
    EXPECT_EQ(steps[0].poll, 0U);
    EXPECT_EQ(steps[1].poll, 1U);
    for (size_t i = 0; i < scheduler.size(); ++i) {
      EXPECT_FALSE(scheduler.status(i).late);
      EXPECT_EQ(scheduler.status(i).no_reply, 0);
      // Good is 3: two each from the four exchanges before the gap and one each after Resume. The
      // gap counts as no reply for neither poll.
      EXPECT_EQ(scheduler.status(i).good, 3);
    }
  }
}

TEST(PollScheduler, CountsEachOutcomeAndNamesTheException) {
  Fixture f;
  f.line.behaviours[2] = FakeSlaves::Behaviour::kSilent;
  f.line.behaviours[3] = FakeSlaves::Behaviour::kException;
  f.line.behaviours[4] = FakeSlaves::Behaviour::kBadCrc;
  PollScheduler scheduler(
      {RegisterPoll(1, 100, 10, 3), RegisterPoll(2, 100), RegisterPoll(3, 100), RegisterPoll(4, 100)},
      f.line, f.clock);
  scheduler.Start();
  const std::vector<PollStep> steps = Drive(scheduler, f.clock, 8);
  // Poll i is slave i+1, so the first round meets each behaviour once, in order.
  const PollOutcome want[] = {PollOutcome::kGood, PollOutcome::kNoReply, PollOutcome::kException,
                              PollOutcome::kBadReply};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(steps[i].outcome, want[i]);
    // Eight exchanges make two full rounds of four, hence two cycles each.
    EXPECT_EQ(scheduler.status(i).cycles, 2);
    EXPECT_EQ(scheduler.status(i).last, want[i]);
  }
  EXPECT_EQ(scheduler.status(0).good, 2);
  // Three registers from 10 hold their own numbers: 10, 11, 12.
  EXPECT_EQ(scheduler.status(0).values, (std::vector<uint16_t>{10, 11, 12}));
  EXPECT_TRUE(scheduler.status(0).last_reply);
  EXPECT_EQ(scheduler.status(1).no_reply, 2);
  EXPECT_FALSE(scheduler.status(1).last_reply);
  EXPECT_EQ(scheduler.status(2).exception, 2);
  EXPECT_EQ(ToUtf8(PollOutcomeText(PollOutcome::kException, scheduler.status(2).last_check)),
            "异常/Exception 02：非法数据地址/Illegal data address");
  EXPECT_EQ(scheduler.status(3).bad, 2);
  // A spoiled CRC counts as a bad reply, and its fault is kept in last_check.
  EXPECT_EQ(scheduler.status(3).last_check.fault, ReplyFault::kBadCrc);
}

TEST(PollScheduler, ReadsCoilsAsBits) {
  Fixture f;
  Poll coils = RegisterPoll(1, 100, 3, 10);
  coils.function = 1;
  PollScheduler scheduler({coils}, f.line, f.clock);
  scheduler.Start();
  ASSERT_EQ(scheduler.RunNext().outcome, PollOutcome::kGood);
  // Coils 3 to 12 alternate, starting off because 3 is odd.
  EXPECT_EQ(scheduler.status(0).values, (std::vector<uint16_t>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
}

TEST(PollScheduler, RunsNoPollThatIsOffOrWrong) {
  Fixture f;
  Poll off = RegisterPoll(1, 100);
  off.enabled = false;
  // One read asks for at most 125 registers.
  Poll wrong = RegisterPoll(2, 100, 0, 126);  // beyond 125 registers
  PollScheduler scheduler({off, wrong}, f.line, f.clock);
  scheduler.Start();
  // With one poll disabled and the other failing its check, nothing can run, so the scheduler
  // reports kIdle rather than a wait.
  EXPECT_EQ(scheduler.RunNext().kind, Kind::kIdle);
  EXPECT_EQ(scheduler.check(1).problem, PollProblem::kBadRequest);
  // Enabling at run time makes the poll eligible at once.
  scheduler.SetEnabled(0, true);
  EXPECT_EQ(scheduler.RunNext().kind, Kind::kServed);
  EXPECT_EQ(f.line.calls, 1);
}

}  // namespace
}  // namespace qelmor
