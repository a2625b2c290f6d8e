// SPDX-License-Identifier: GPL-3.0-or-later
// A far end that stops reading while we write: the write gives up within its
// time-out, the close does not wait for the line to drain, and once the far
// end reads again the port opens and talks as before.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>
#include <vector>

#include "codec/utf8.h"
#include "fault_support.h"
#include "sim/pseudo_terminal.h"

namespace qelmor::testing {
namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Fills the line through a descriptor of our own until it takes no more
// (room frees up again as the terminal moves its buffers along, so retry a
// while); returns the bytes written.
size_t FillLine(const std::string& path) {
  const int filler = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (filler < 0) return 0;
  const std::vector<uint8_t> block(4096, 0x55);
  size_t written = 0;
  for (int refused = 0, i = 0; refused < 10 && i < 10000; ++i) {
    const ssize_t n = write(filler, block.data(), block.size());
    if (n > 0) {
      written += static_cast<size_t>(n);
      refused = 0;
    } else {
      ++refused;
      std::this_thread::sleep_for(milliseconds(20));
    }
  }
  close(filler);
  return written;
}

TEST(StuckLine, WriteGivesUpWithinItsTimeOutAndCloseIsQuick) {
  sim::SimulatedLine line;
  ASSERT_TRUE(line.is_open());
  line.AddCharacterDevice(0x01, "7017");
  line.set_recording(false);
  // The far end does not read: the line is not served yet.
  auto device = MakeSystemSerialDevice();
  OpenError why = OpenError::kNone;
  ASSERT_TRUE(device->Open(FromUtf8(line.device_path()), why));
  device->Configure(LineSettings{});
  const size_t filled = FillLine(line.device_path());
  ASSERT_GT(filled, 0u);

  const uint8_t command[] = {'$', '0', '1', 'M', '\r'};
  auto start = Steady::now();
  EXPECT_FALSE(device->Write(command, sizeof command));
  const auto took = Steady::now() - start;
  EXPECT_GE(took, WriteTimeout(sizeof command) - milliseconds(10));
  EXPECT_LT(took, WriteTimeout(sizeof command) + milliseconds(1500));

  start = Steady::now();
  device->Close();
  EXPECT_LT(Steady::now() - start, std::chrono::seconds(1));

  // The far end reads again and drops the filling as garbage (what the close
  // discarded never reaches it); the port opens anew and the module answers.
  ASSERT_TRUE(line.Start());
  size_t received = 0;
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(milliseconds(100));
    if (line.received_count() > 0 && line.received_count() == received) break;
    received = line.received_count();
  }
  EXPECT_GT(received, 0u);
  auto port = MakePort();
  ASSERT_TRUE(OpenOnLine(*port, line));
  std::u16string reply;
  ASSERT_EQ(port->SendText(u"$01M", reply), TextResult::kReply);
  EXPECT_EQ(reply, u"!017017\r");
}

TEST(StuckLine, AFarEndThatStopsReadingOnlySilencesTheExchanges) {
  sim::SimulatedLine line;
  ASSERT_TRUE(line.is_open());
  line.AddCharacterDevice(0x01, "7017");
  ASSERT_TRUE(line.Start());
  auto port = MakePort();
  ASSERT_TRUE(OpenOnLine(*port, line));
  port->first_wait_ms = 50;
  port->poll_interval_ms = 10;
  std::u16string reply;
  ASSERT_EQ(port->SendText(u"$01M", reply), TextResult::kReply);

  line.Stop();
  // Our commands wait unread in the line: silence, and each exchange on time.
  for (int i = 0; i < 5; ++i) {
    const auto start = Steady::now();
    EXPECT_EQ(port->SendText(u"$01M", reply), TextResult::kNothingReceived);
    EXPECT_EQ(port->SendHex(u"01 03 00 00 00 01 84 0a ", reply), HexResult::kWritten);
    EXPECT_LT(Steady::now() - start, milliseconds(360 + 1500));
  }
  const auto start = Steady::now();
  port->Close();
  EXPECT_LT(Steady::now() - start, std::chrono::seconds(1));
}

// Bytes of ours that have reached the far end's side of `line`.
int ArrivedAt(const sim::PseudoTerminal& line) {
  int queued = 0;
  return ioctl(line.master_fd(), FIONREAD, &queued) == 0 ? queued : 0;
}

// A command longer than a pseudo-terminal holds (some 15 KB), on a line whose
// far end never reads: its write waits for 2 s + 0.5 s a byte unless the
// port is closed or ended, which must cut it short.
TEST(StuckLine, ACloseOrTheEndCutsAPendingWriteShort) {
  for (const bool end : {false, true}) {
    SCOPED_TRACE(end ? "port destroyed" : "port closed");
    sim::PseudoTerminal line;
    ASSERT_TRUE(line.is_open());
    auto port = MakePort();
    port->ports.AddPort(u"stuck line", FromUtf8(line.slave_path()));
    ASSERT_TRUE(port->Open(u"stuck line", EightNoneOne(115200)));

    std::promise<TextResult> result;
    port->worker().Post([&result, &port = *port] {
      std::u16string reply;
      result.set_value(port.SendText(std::u16string(64 * 1024, u'A'), reply));
    });
    // The write is under way once the first bytes reach the far end.
    for (int i = 0; i < 2000 && ArrivedAt(line) == 0; ++i) {
      std::this_thread::sleep_for(milliseconds(5));
    }
    ASSERT_GT(ArrivedAt(line), 0);

    const auto start = Steady::now();
    if (end) {
      port.reset();
    } else {
      port->Close();
    }
    const auto took = std::chrono::duration_cast<milliseconds>(Steady::now() - start);
    std::printf("[ figure ] %s with a write pending: %lld ms\n", end ? "end" : "close",
                static_cast<long long>(took.count()));
    EXPECT_LT(took, std::chrono::seconds(1));
    std::future<TextResult> written = result.get_future();
    if (!end) {
      EXPECT_EQ(written.get(), TextResult::kWriteFailed);
      EXPECT_TRUE(port->cancelled());
    }
  }
}

}  // namespace
}  // namespace qelmor::testing
