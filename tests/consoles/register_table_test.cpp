// SPDX-License-Identifier: GPL-3.0-or-later
// The register table's rules that the window only shows: the texts of a poll
// and its rows, when a changed value is lit, how repaints are paced, and how
// a run of the polls follows the port.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "codec/modbus_frame.h"
#include "codec/utf8.h"
#include "consoles/latest_slot.h"
#include "consoles/poll_run.h"
#include "consoles/register_table_text.h"
#include "consoles/repaint_pacer.h"
#include "consoles/value_highlight.h"

namespace qelmor {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;
const TimePoint kT0{std::chrono::hours(5)};

Poll Registers(int function, int start, int quantity, std::vector<PollRow> rows = {}) {
  Poll poll;
  poll.function = function;
  poll.start = start;
  poll.quantity = quantity;
  poll.rows = std::move(rows);
  return poll;
}

PollRow Row(int address, ValueType type, ByteOrder order = ByteOrder::kABCD) {
  PollRow row;
  row.address = address;
  row.format.type = type;
  row.format.order = order;
  return row;
}

TEST(RegisterTableText, HeadingNamesTheAreaAndItsAddressesAsShown) {
  struct Case {
    Poll poll;
    bool one_based;
    std::u16string heading;
  };
  Poll named = Registers(3, 0, 10);
  named.name = u"Boiler";
  Poll off = Registers(1, 9998, 2);
  off.enabled = false;
  off.period_ms = 250;
  const Case cases[] = {
      {named, false, u"Boiler — 从站/Slave 1 · 03 保持寄存器/Holding registers 0–9 · 1000 ms"},
      {named, true,
       u"Boiler — 从站/Slave 1 · 03 保持寄存器/Holding registers 40001–40010 · 1000 ms"},
      {Registers(4, 5, 1), true,
       u"轮询/Poll 3 — 从站/Slave 1 · 04 输入寄存器/Input registers 30006 · 1000 ms"},
      // Past 9999 the one-based numbers take six digits.
      {off, true, u"轮询/Poll 3 — 从站/Slave 1 · 01 线圈/Coils 09999–010000 · 250 ms (停用/off)"},
      {Registers(2, 0, 8), true,
       u"轮询/Poll 3 — 从站/Slave 1 · 02 离散输入/Discrete inputs 10001–10008 · 1000 ms"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(PollHeading(c.poll, 2, c.one_based)), ToUtf8(c.heading));
  }
}

TEST(RegisterTableText, StatusCountsEveryOutcomeAndNamesWhatWentWrongLast) {
  PollStatus status;
  status.good = 12;
  status.no_reply = 1;
  status.exception = 2;
  status.bad = 3;
  status.last = PollOutcome::kGood;
  EXPECT_EQ(ToUtf8(PollStatusText(status, u"")),
            "正常/Good 12 · 无回复/No reply 1 · 异常/Exception 2 · 错误回复/Bad reply 3");
  status.last = PollOutcome::kException;
  status.last_check.verdict = ReplyVerdict::kException;
  status.last_check.exception_code = 2;
  status.late = true;
  status.lag = 120ms;
  EXPECT_EQ(ToUtf8(PollStatusText(status, u"14:03:07.250")),
            "正常/Good 12 · 无回复/No reply 1 · 异常/Exception 2 · 错误回复/Bad reply 3 · "
            "上次回复/Last reply 14:03:07.250 · 滞后/Late 120 ms · " +
                ToUtf8(ReplyCheckText(status.last_check)));
  status.last = PollOutcome::kNoReply;
  status.late = false;
  EXPECT_NE(ToUtf8(PollStatusText(status, u"")).find("· 无回复/No reply", 60), std::string::npos);
}

TEST(RegisterTableText, LastReplyTimeOfDayCountsBackFromNow) {
  struct Case {
    std::chrono::milliseconds ago;
    std::chrono::milliseconds day_now;
    const char* shown;
  };
  const Case cases[] = {
      {0ms, 0ms, "00:00:00.000"},
      {250ms, 14h + 3min + 7500ms, "14:03:07.250"},
      {5ms, 10ms, "00:00:00.005"},
      // A reply before midnight, shown after it.
      {1500ms, 1000ms, "23:59:59.500"},
      {0ms, 23h + 59min + 59999ms, "23:59:59.999"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(ClockTextOf(kT0 - c.ago, kT0, c.day_now)), c.shown);
  }
}

TEST(RegisterTableText, RowCellsShowAddressValueAndRawFromThePollsValues) {
  Poll poll = Registers(3, 100, 4);
  PollRow wide = Row(101, ValueType::kInt32, ByteOrder::kCDAB);
  wide.name = u"Energy";
  poll.rows = {wide, Row(103, ValueType::kUInt16)};
  const std::vector<uint16_t> values = {1, 0xFFFE, 0xFFFF, 7};
  RowCells cells = RowCellTexts(poll, poll.rows[0], values, false);
  EXPECT_EQ(ToUtf8(cells.address), "101–102");
  EXPECT_EQ(ToUtf8(cells.name), "Energy");
  EXPECT_EQ(ToUtf8(cells.value), "-2");  // low word first: 0xFFFFFFFE
  EXPECT_EQ(ToUtf8(cells.raw), "fffe ffff");
  cells = RowCellTexts(poll, poll.rows[1], values, true);
  EXPECT_EQ(ToUtf8(cells.address), "40104");
  EXPECT_EQ(ToUtf8(cells.value), "7");
  // No reply yet: the address and name, no value.
  cells = RowCellTexts(poll, poll.rows[0], {}, false);
  EXPECT_EQ(ToUtf8(cells.address), "101–102");
  EXPECT_TRUE(cells.value.empty());
  EXPECT_TRUE(cells.raw.empty());
}

TEST(RegisterTableText, ANewRowFollowsTheLastInsideThePoll) {
  struct Case {
    Poll poll;
    int address;
    ValueType type;
  };
  Poll wide = Registers(3, 10, 4, {Row(10, ValueType::kFloat32)});
  Poll full = Registers(3, 10, 2, {Row(10, ValueType::kFloat32)});
  const Case cases[] = {
      {Registers(3, 10, 4), 10, ValueType::kUInt16},
      {wide, 12, ValueType::kUInt16},
      // No room after the last: it stays on the last's address.
      {full, 10, ValueType::kUInt16},
      {Registers(1, 0, 8), 0, ValueType::kBit},
  };
  for (const Case& c : cases) {
    const PollRow row = NextRow(c.poll);
    EXPECT_EQ(row.address, c.address);
    EXPECT_EQ(row.format.type, c.type);
  }
}

TEST(RegisterTableText, ProblemsNameTheRowAndTheRange) {
  Poll poll = Registers(3, 10, 2, {Row(10, ValueType::kUInt16), Row(11, ValueType::kFloat32)});
  const std::string text = ToUtf8(PollProblemText(CheckPoll(poll), poll));
  EXPECT_NE(text.find("Row 2"), std::string::npos) << text;
  EXPECT_NE(text.find("10–11"), std::string::npos) << text;
  poll.rows.clear();
  EXPECT_TRUE(PollProblemText(CheckPoll(poll), poll).empty());
  poll.period_ms = 5;
  EXPECT_NE(ToUtf8(PollProblemText(CheckPoll(poll), poll)).find("10 to 86400000 ms"),
            std::string::npos);
}

TEST(ValueHighlight, LightsAChangeForAMomentButNotTheFirstValueOrAMissingOne) {
  ValueHighlight light;
  EXPECT_FALSE(light.Show(u"", kT0));
  EXPECT_FALSE(light.Show(u"5", kT0 + 10ms));  // the first value
  EXPECT_FALSE(light.Lit(kT0 + 10ms));
  EXPECT_FALSE(light.Show(u"5", kT0 + 20ms));
  EXPECT_TRUE(light.Show(u"6", kT0 + 100ms));
  EXPECT_TRUE(light.Lit(kT0 + 100ms));
  EXPECT_EQ(light.GoesOutAt(kT0 + 200ms), kT0 + 100ms + kHighlightTime);
  EXPECT_TRUE(light.Lit(kT0 + 100ms + kHighlightTime - 1ms));
  EXPECT_FALSE(light.Lit(kT0 + 100ms + kHighlightTime));
  EXPECT_FALSE(light.GoesOutAt(kT0 + 100ms + kHighlightTime));
  // A failed cycle shows no value; the next one is compared with the last value.
  EXPECT_FALSE(light.Show(u"", kT0 + 5s));
  EXPECT_FALSE(light.Show(u"6", kT0 + 6s));
  // Changing on and on keeps it lit from the latest change.
  EXPECT_TRUE(light.Show(u"7", kT0 + 7s));
  EXPECT_TRUE(light.Show(u"8", kT0 + 7s + kHighlightTime - 1ms));
  EXPECT_TRUE(light.Lit(kT0 + 7s + kHighlightTime + 100ms));
}

TEST(RepaintPacer, PaintsAtMostOncePerIntervalHoweverFastResultsCome) {
  RepaintPacer pacer(33ms);
  // The first result is painted at once.
  EXPECT_EQ(pacer.Arrived(kT0), 0ms);
  // More before the paint: the waiting paint shows them.
  EXPECT_EQ(pacer.Arrived(kT0), std::nullopt);
  pacer.Painted(kT0);
  // Results every millisecond for a second: each paint waits for the rest of
  // the interval, and the paints are counted as a driver would make them.
  int paints = 0;
  TimePoint paint_at = TimePoint::max();  // none waiting
  for (int ms = 1; ms <= 1000; ++ms) {
    const TimePoint now = kT0 + std::chrono::milliseconds(ms);
    if (now >= paint_at) {
      pacer.Painted(now);
      ++paints;
      paint_at = TimePoint::max();
    }
    if (const auto wait = pacer.Arrived(now)) paint_at = now + *wait;
  }
  EXPECT_GE(paints, 29);
  EXPECT_LE(paints, 31);
  // A result long after the last paint is painted at once.
  RepaintPacer quiet(33ms);
  quiet.Arrived(kT0);
  quiet.Painted(kT0);
  EXPECT_EQ(quiet.Arrived(kT0 + 1s), 0ms);
  quiet.Painted(kT0 + 1s);
  EXPECT_EQ(quiet.Arrived(kT0 + 1s + 10ms), 23ms);
}

TEST(LatestSlot, WakesOnceAndHandsOverOnlyTheNewest) {
  LatestSlot<int> slot;
  EXPECT_FALSE(slot.Take());
  EXPECT_TRUE(slot.Put(1));
  EXPECT_FALSE(slot.Put(2));
  EXPECT_FALSE(slot.Put(3));
  EXPECT_EQ(slot.Take(), 3);
  EXPECT_FALSE(slot.Take());
  EXPECT_TRUE(slot.Put(4));
}

class StepClock : public Clock {
 public:
  void Sleep(int milliseconds) override { now += std::chrono::milliseconds(milliseconds); }
  TimePoint Now() override { return now; }
  TimePoint now = kT0;
};

// Holding register N holds N + `added`; each exchange takes 10 ms. The line can fail.
class Line : public PollExchange {
 public:
  explicit Line(StepClock& clock) : clock(clock) {}
  PollAnswer Exchange(std::span<const uint8_t> request) override {
    ++exchanges;
    clock.now += 10ms;
    PollAnswer answer;
    answer.line = line;
    if (line != PollAnswer::Line::kReply) return answer;
    const int start = (request[2] << 8) | request[3];
    const int quantity = (request[4] << 8) | request[5];
    std::vector<uint8_t> reply{request[0], request[1], static_cast<uint8_t>(quantity * 2)};
    for (int i = 0; i < quantity; ++i) {
      reply.push_back(static_cast<uint8_t>((start + i + added) >> 8));
      reply.push_back(static_cast<uint8_t>(start + i + added));
    }
    reply.resize(reply.size() + 2);
    AppendCrc(reply.data(), static_cast<uint16_t>(reply.size() - 2));
    answer.reply = reply;
    return answer;
  }
  StepClock& clock;
  PollAnswer::Line line = PollAnswer::Line::kReply;
  int exchanges = 0;
  int added = 0;
};

using Next = PollRunNext::Kind;
constexpr PollPortState kOpen{true, false};

TEST(PollRun, StepsHandTheNewestStateOverAndWakeTheWindowOnce) {
  StepClock clock;
  Line line(clock);
  Poll poll = Registers(3, 7, 2);
  poll.period_ms = 100;
  PollRun run({poll, poll}, line, clock);
  PollRunNext next = run.Step(kOpen);
  EXPECT_EQ(next.kind, Next::kAgain);
  EXPECT_TRUE(next.wake);
  next = run.Step(kOpen);
  EXPECT_EQ(next.kind, Next::kAgain);
  EXPECT_FALSE(next.wake);  // the window has not taken the first yet
  next = run.Step(kOpen);
  EXPECT_EQ(next.kind, Next::kAfter);
  EXPECT_EQ(next.wait, 80ms);
  const std::optional<PollTableState> state = run.TakeState();
  ASSERT_TRUE(state);
  ASSERT_EQ(state->statuses.size(), 2U);
  for (const PollStatus& status : state->statuses) {
    EXPECT_EQ(status.good, 1);
    EXPECT_EQ(status.values, (std::vector<uint16_t>{7, 8}));
  }
  EXPECT_FALSE(state->paused || state->stopped);
  // Every cycle is told, also those the window never takes.
  std::vector<size_t> cycles;
  run.SetCycleListener([&cycles](size_t poll, const PollStatus& status) {
    cycles.push_back(poll);
    EXPECT_EQ(status.values, (std::vector<uint16_t>{7, 8}));
  });
  clock.now += 100ms;
  EXPECT_EQ(run.Step(kOpen).kind, Next::kAgain);
  EXPECT_EQ(run.Step(kOpen).kind, Next::kAgain);
  EXPECT_EQ(cycles, (std::vector<size_t>{0, 1}));
  run.TakeState();
  // A written value: the poll runs again at once, ahead of its period.
  run.DueNow(1);
  next = run.Step(kOpen);
  EXPECT_EQ(next.kind, Next::kAgain);
  EXPECT_TRUE(next.wake);
  EXPECT_EQ(run.TakeState()->statuses[1].good, 3);
  EXPECT_EQ(cycles.size(), 3U);
}

TEST(PollRun, FollowsThePortClosedGoneAndBack) {
  StepClock clock;
  Line line(clock);
  PollRun run({Registers(3, 0, 1)}, line, clock);
  EXPECT_EQ(run.Step(kOpen).kind, Next::kAgain);
  run.TakeState();

  // The device goes under an exchange: paused, the window told once.
  line.line = PollAnswer::Line::kDeviceGone;
  clock.now += 2s;
  PollRunNext next = run.Step(kOpen);
  EXPECT_EQ(next.kind, Next::kPaused);
  EXPECT_TRUE(next.device_gone);
  EXPECT_TRUE(run.TakeState()->paused);
  // While the window waits for it, nothing goes on the line.
  const int before = line.exchanges;
  next = run.Step({true, true});
  EXPECT_EQ(next.kind, Next::kPaused);
  EXPECT_FALSE(next.device_gone);
  EXPECT_FALSE(next.wake);
  EXPECT_EQ(line.exchanges, before);
  // Back: it runs at once.
  line.line = PollAnswer::Line::kReply;
  next = run.Step(kOpen);
  EXPECT_EQ(next.kind, Next::kAgain);
  EXPECT_FALSE(run.TakeState()->paused);

  // The device found gone by a console first: the run pauses without an exchange.
  next = run.Step({true, true});
  EXPECT_EQ(next.kind, Next::kPaused);
  EXPECT_FALSE(next.device_gone);
  EXPECT_TRUE(run.TakeState()->paused);
  EXPECT_EQ(run.Step(kOpen).kind, Next::kAgain);

  // Closed: the run ends for good.
  next = run.Step({false, false});
  EXPECT_EQ(next.kind, Next::kStopped);
  EXPECT_TRUE(run.TakeState()->stopped);
  EXPECT_EQ(run.Step(kOpen).kind, Next::kStopped);
  EXPECT_TRUE(run.stopped());
}

TEST(PollRun, StopFromTheWindowEndsItAndAClosedExchangeToo) {
  StepClock clock;
  Line line(clock);
  PollRun run({Registers(3, 0, 1)}, line, clock);
  run.Stop();
  EXPECT_EQ(run.Step(kOpen).kind, Next::kStopped);
  EXPECT_EQ(line.exchanges, 0);

  PollRun closed({Registers(3, 0, 1)}, line, clock);
  line.line = PollAnswer::Line::kClosed;
  EXPECT_EQ(closed.Step(kOpen).kind, Next::kStopped);
  EXPECT_TRUE(closed.stopped());
  EXPECT_TRUE(closed.TakeState()->stopped);

  Poll off = Registers(3, 0, 1);
  off.enabled = false;
  PollRun idle({off}, line, clock);
  EXPECT_EQ(idle.Step(kOpen).kind, Next::kIdle);
}

TEST(ContinuedPolls, AnEditedPollStartsAfreshTheOthersGoOnWhereverTheyMoved) {
  Poll a = Registers(3, 0, 10);
  Poll b = Registers(4, 100, 2);
  b.slave = 7;
  Poll c = Registers(1, 5, 16);
  const auto edited = [](Poll poll, auto change) {
    change(poll);
    return poll;
  };
  using Kept = std::vector<std::optional<size_t>>;
  const std::optional<size_t> afresh;
  struct Case {
    const char* what;
    std::vector<Poll> after;
    Kept kept;
  };
  const Case cases[] = {
      {"nothing changed", {a, b, c}, {0, 1, 2}},
      {"the middle one removed", {a, c}, {0, 2}},
      {"one added in front", {Registers(3, 50, 1), a, b, c}, {afresh, 0, 1, 2}},
      {"moved up", {b, a, c}, {1, 0, 2}},
      {"its slave", {a, edited(b, [](Poll& p) { p.slave = 8; }), c}, {0, afresh, 2}},
      {"its function", {edited(a, [](Poll& p) { p.function = 4; }), b, c}, {afresh, 1, 2}},
      {"its start", {edited(a, [](Poll& p) { p.start = 1; }), b, c}, {afresh, 1, 2}},
      {"its quantity", {edited(a, [](Poll& p) { p.quantity = 11; }), b, c}, {afresh, 1, 2}},
      {"its period", {a, b, edited(c, [](Poll& p) { p.period_ms = 999; })}, {0, 1, afresh}},
      {"turned off", {a, b, edited(c, [](Poll& p) { p.enabled = false; })}, {0, 1, afresh}},
      {"renamed: the line sees no change",
       {edited(a, [](Poll& p) { p.name = u"Boiler"; }), b, c},
       {0, 1, 2}},
      {"a row added: the same reads",
       {edited(a, [](Poll& p) { p.rows.push_back(Row(3, ValueType::kInt16)); }), b, c},
       {0, 1, 2}},
      {"writes with 16: the same reads",
       {a, edited(b, [](Poll& p) { p.write_multiple = true; }), c},
       {0, 1, 2}},
      // Two alike each go on from one, in order, never both from the same.
      {"a copy added", {a, a, b, c}, {0, afresh, 1, 2}},
      {"all removed", {}, {}},
  };
  const std::vector<Poll> before = {a, b, c};
  for (const Case& test : cases) {
    EXPECT_EQ(ContinuedPolls(before, test.after), test.kept) << test.what;
  }
  EXPECT_EQ(ContinuedPolls({}, before), (Kept{afresh, afresh, afresh}));
}

TEST(PollRun, ARunOfTheEditedTableKeepsTheCountsOfThePollsLeftAlone) {
  StepClock clock;
  Line line(clock);
  Poll kept = Registers(3, 7, 2);
  kept.period_ms = 100;
  Poll edited = Registers(3, 20, 1);
  edited.period_ms = 100;
  PollRun earlier({edited, kept}, line, clock);
  // Each polled once, then both a period late.
  for (int step = 0; step < 4; ++step) {
    if (step == 2) clock.now += 300ms;
    ASSERT_EQ(earlier.Step(kOpen).kind, Next::kAgain);
  }
  earlier.Stop();
  const PollStatus before = earlier.TakeState()->statuses[1];
  ASSERT_EQ(before.good, 2);
  ASSERT_TRUE(before.late);
  ASSERT_EQ(before.late_count, 1);

  // The first poll edited, a new one added, the kept one moved last.
  edited.quantity = 2;
  PollRun later({edited, Registers(3, 30, 1), kept}, line, clock);
  later.ContinueFrom(earlier);
  line.line = PollAnswer::Line::kNoReply;
  EXPECT_EQ(later.Step(kOpen).kind, Next::kAgain);
  const std::optional<PollTableState> state = later.TakeState();
  ASSERT_TRUE(state);
  // Nothing ran yet but the first: the kept poll shows what it had.
  const PollStatus& went_on = state->statuses[2];
  EXPECT_EQ(went_on.good, before.good);
  EXPECT_EQ(went_on.late_count, before.late_count);
  EXPECT_TRUE(went_on.late);
  EXPECT_EQ(went_on.cycles, before.cycles);
  EXPECT_EQ(went_on.values, (std::vector<uint16_t>{7, 8}));
  EXPECT_EQ(went_on.last_reply, before.last_reply);
  // The edited one starts from nothing: one exchange, no reply.
  EXPECT_EQ(state->statuses[0].good, 0);
  EXPECT_EQ(state->statuses[0].no_reply, 1);
  EXPECT_TRUE(state->statuses[0].values.empty());
  EXPECT_EQ(state->statuses[1].cycles, 0);
  // Its counts go on from there.
  while (later.Step(kOpen).kind == Next::kAgain) {
  }
  const PollStatus after = later.TakeState()->statuses[2];
  EXPECT_EQ(after.good, before.good);
  EXPECT_EQ(after.no_reply, 1);
  EXPECT_EQ(after.cycles, before.cycles + 1);
  EXPECT_EQ(after.values, (std::vector<uint16_t>{7, 8}));  // the last good reply's
}

// A poll faster than the window takes its states: the chart still gets a
// point from every good reply, not only from the newest.
TEST(PollRun, EveryGoodReplyOfAChartedRowReachesTheChart) {
  StepClock clock;
  Line line(clock);
  Poll fast = Registers(3, 10, 2, {Row(10, ValueType::kUInt16), Row(11, ValueType::kUInt16)});
  fast.period_ms = 10;
  PollRun run({fast}, line, clock);
  run.SetChartRows({{0, 1}});
  const auto Points = [](const PollTableState& state) {
    std::vector<double> values;
    for (const RowSeries& series : state.chart) {
      EXPECT_EQ(series.row, 1u);  // only the charted row
      for (const PlotPoint& p : series.points) values.push_back(p.value);
    }
    return values;
  };
  const auto Serve = [&](int replies) {
    for (int i = 0; i < replies; ++i) {
      clock.now += 10ms;
      ASSERT_EQ(run.Step(kOpen).kind, Next::kAgain);
      ++line.added;
    }
  };
  Serve(4);
  // A reply that failed is no point; the next good one is.
  line.line = PollAnswer::Line::kNoReply;
  Serve(1);
  line.line = PollAnswer::Line::kReply;
  Serve(1);
  std::optional<PollTableState> state = run.TakeState();
  ASSERT_TRUE(state);
  EXPECT_EQ(Points(*state), (std::vector<double>{11, 12, 13, 14, 16}));
  EXPECT_EQ(state->statuses[0].values, (std::vector<uint16_t>{15, 16}));
  // Taken once: the next state holds only the points after it.
  Serve(2);
  state = run.TakeState();
  ASSERT_TRUE(state);
  EXPECT_EQ(Points(*state), (std::vector<double>{17, 18}));
  // Picked on the worker mid-run: row 0 from the next reply on; none picked: none.
  run.SetChartRows({{0, 0}, {0, 1}});
  Serve(1);
  state = run.TakeState();
  ASSERT_EQ(state->chart.size(), 2u);
  for (const RowSeries& series : state->chart) {
    ASSERT_EQ(series.points.size(), 1u);
    EXPECT_EQ(series.points[0].value, series.row == 0 ? 18 : 19);
  }
  run.SetChartRows({});
  Serve(2);
  EXPECT_TRUE(run.TakeState()->chart.empty());
}

}  // namespace
}  // namespace qelmor
