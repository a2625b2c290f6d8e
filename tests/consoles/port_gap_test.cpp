// SPDX-License-Identifier: GPL-3.0-or-later
// A port whose device goes away and comes back: what the consoles do in the
// gap, how the port is reopened, and the record's notes of the gap.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "consoles/character_console.h"
#include "consoles/console_messages.h"
#include "consoles/modbus_console.h"
#include "consoles/port_gap.h"
#include "record/record_file.h"
#include "fake_line.h"

namespace qelmor {
namespace {

using testing::FakeLine;
using testing::FixedTime;
using testing::OpenFakePort;

TEST(PortGap, AGoneDeviceIsAGapWhenWaitedForAndAFailureOtherwise) {
  for (const bool reconnect : {true, false}) {
    SCOPED_TRACE(reconnect);
    auto line = std::make_shared<FakeLine>();
    line->answer = [](const std::string&) { return std::string("!01\r"); };
    auto port = OpenFakePort(line);
    port->reconnect = reconnect;
    CharacterConsole chars{*port, FixedTime};
    ModbusConsole modbus{*port, FixedTime};
    ASSERT_TRUE(chars.Continue(u"200").started);
    ASSERT_TRUE(modbus.Continue(u"300").started);

    line->gone = true;
    line->gone_detail = "the server hung up";
    for (Console* console : {static_cast<Console*>(&chars), static_cast<Console*>(&modbus)}) {
      const ConsoleRequest request{console == &chars ? u"$01M" : u"01 03 00 00 00 01", -1, true};
      const ExchangeOutcome outcome = console->Run(request);
      EXPECT_TRUE(outcome.port_gone);
      // The window says what the device said of its going.
      EXPECT_EQ(outcome.gone_detail, line->gone_detail);
      EXPECT_FALSE(outcome.recorded);
      // Without reconnect the loop stops with the failure's message, as for
      // any failed write.
      EXPECT_EQ(outcome.loop_stopped, !reconnect);
      EXPECT_EQ(outcome.message.empty(), reconnect);
      EXPECT_EQ(console->loop_running(), reconnect);
    }
  }

  // A write that fails on a device still there is no gap.
  auto line = std::make_shared<FakeLine>();
  auto port = OpenFakePort(line);
  port->reconnect = true;
  CharacterConsole chars{*port, FixedTime};
  ASSERT_TRUE(chars.Continue(u"200").started);
  line->fail_writes = true;
  const ExchangeOutcome failed = chars.Tick(u"$01M");
  EXPECT_FALSE(failed.port_gone);
  EXPECT_EQ(failed.message, kTransmissionFailed);
  EXPECT_TRUE(failed.loop_stopped);
}

TEST(PortGap, WhileWaitingTicksPassQuietlyAndSendSaysWhy) {
  auto line = std::make_shared<FakeLine>();
  line->answer = [](const std::string&) { return std::string("!01\r"); };
  auto port = OpenFakePort(line);
  port->reconnect = true;
  CharacterConsole console{*port, FixedTime};
  ASSERT_TRUE(console.Continue(u"200").started);

  line->gone = true;
  port->LoseDevice();
  EXPECT_TRUE(port->opened);
  EXPECT_TRUE(port->waiting_for_device());
  const size_t writes = line->writes.size();

  const ExchangeOutcome tick = console.Tick(u"$01M");
  EXPECT_FALSE(tick.recorded);
  EXPECT_FALSE(tick.loop_stopped);
  EXPECT_TRUE(tick.message.empty());
  EXPECT_TRUE(console.loop_running());
  EXPECT_EQ(console.Send(u"$01M").message, kPortWaitingForDevice);
  EXPECT_EQ(line->writes.size(), writes);

  // Not back yet: the reopen fails and the port goes on waiting.
  EXPECT_FALSE(port->Reopen());
  EXPECT_TRUE(port->waiting_for_device());
  line->gone = false;
  EXPECT_TRUE(port->Reopen());
  EXPECT_FALSE(port->waiting_for_device());
  EXPECT_TRUE(console.Tick(u"$01M").recorded);
  EXPECT_TRUE(console.loop_running());
}

TEST(PortGap, ACloseWhileWaitingWinsOverAReopen) {
  auto line = std::make_shared<FakeLine>();
  auto port = OpenFakePort(line);
  line->gone = true;
  port->LoseDevice();
  port->Close();
  line->gone = false;
  const int opens = line->opens;
  EXPECT_FALSE(port->Reopen());
  EXPECT_FALSE(port->opened);
  EXPECT_FALSE(port->waiting_for_device());
  EXPECT_EQ(line->opens, opens);
  // Nor is a port that never went reopened.
  ASSERT_TRUE(port->Open(u"COM1", EightNoneOne(14400)));
  EXPECT_FALSE(port->Reopen());
}

// A device whose open blocks until the test lets it go, as a network port's
// connect may take seconds.
class SlowOpenDevice final : public testing::FakeDevice {
 public:
  explicit SlowOpenDevice(std::shared_ptr<FakeLine> line) : FakeDevice(std::move(line)) {}
  bool Open(const std::u16string& path, OpenError& why) override {
    if (slow) {
      started.set_value();
      // Only a deadlock breaker: the test lets it go long before.
      timed_out = release.wait_for(std::chrono::seconds(20)) != std::future_status::ready;
    }
    ++opens;
    return FakeDevice::Open(path, why);
  }
  void Close() override { ++closes; }

  bool slow = false;
  std::promise<void> started;
  std::shared_future<void> release;
  std::atomic<bool> timed_out{false};
  std::atomic<int> opens{0};
  std::atomic<int> closes{0};
};

TEST(PortGap, CloseDoesNotWaitForAReopenUnderWay) {
  auto line = std::make_shared<FakeLine>();
  auto owned = std::make_unique<SlowOpenDevice>(line);
  SlowOpenDevice& device = *owned;
  SerialPort port(std::move(owned), std::make_unique<testing::NoSleep>());
  port.ports.ListStandardPorts();
  ASSERT_TRUE(port.Open(u"COM1", EightNoneOne(14400)));
  port.LoseDevice();
  // The release LoseDevice posts runs first, as on a real port, where the
  // reopen comes only after a notice or an interval; a loaded machine must
  // not leave it queued behind the test.
  std::promise<void> released;
  port.worker().Post([&released] { released.set_value(); });
  released.get_future().wait();
  ASSERT_EQ(device.closes.load(), 1);

  std::promise<void> release;
  device.release = release.get_future().share();
  device.slow = true;
  std::future<bool> reopened = std::async(std::launch::async, [&port] { return port.Reopen(); });
  device.started.get_future().wait();
  port.Close();  // with the open still blocked
  release.set_value();
  EXPECT_FALSE(reopened.get());
  EXPECT_FALSE(device.timed_out);
  EXPECT_FALSE(port.opened);
  EXPECT_FALSE(port.waiting_for_device());
  // The device the late open brought back is let go again.
  EXPECT_EQ(device.opens.load(), 2);
  EXPECT_EQ(device.closes.load(), 2);
}

TEST(PortGap, NotesStandInTheRecordAndItsFiles) {
  auto line = std::make_shared<FakeLine>();
  line->answer = [](const std::string&) { return std::string("!01\r"); };
  auto port = OpenFakePort(line);
  CharacterConsole console{*port, FixedTime};
  console.Send(u"$01M");
  EXPECT_TRUE(console.Note(PortBackNote(std::chrono::milliseconds(5349))).recorded);

  const RecordEntry& note = console.record().entry(0);
  EXPECT_EQ(note.line,
            u"2023-09-14 08:05:09 —— 串口已重连，中断 5.3 秒/The port is back after a gap of "
            u"5.3 s ——\r\n");
  EXPECT_TRUE(note.is_note);
  EXPECT_EQ(note.note(), PortBackNote(std::chrono::milliseconds(5349)));
  EXPECT_TRUE(note.command().empty());
  EXPECT_TRUE(note.reply().empty());
  EXPECT_TRUE(console.record().entry(1).note().empty());
  // In a CSV file the note takes the command's column and adds no values.
  const std::string row = CsvRow(note);
  EXPECT_NE(row.find(",串口已重连，中断 5.3 秒/The port is back after a gap of 5.3 s,\r\n"),
            std::string::npos)
      << row;
}

TEST(PortGap, TheGapIsGivenInTenthsOfASecond) {
  const struct {
    int ms;
    const char16_t* shown;
  } cases[] = {{0, u"0.0"},    {49, u"0.0"},     {50, u"0.1"},
               {5349, u"5.3"}, {61999, u"62.0"}, {-20, u"0.0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    const std::u16string note = PortBackNote(std::chrono::milliseconds(c.ms));
    EXPECT_NE(note.find(u"中断 " + std::u16string(c.shown) + u" 秒/"), std::u16string::npos);
    EXPECT_NE(note.find(u"gap of " + std::u16string(c.shown) + u" s"), std::u16string::npos);
  }
}

}  // namespace
}  // namespace qelmor
