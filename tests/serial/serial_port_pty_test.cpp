// SPDX-License-Identifier: GPL-3.0-or-later
// SerialPort on the system's serial device, over real pseudo-terminals.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <termios.h>

#include "pty_peer.h"
#include "serial/posix/termios2_line.h"
#include "serial/serial_port.h"
#include "sim/pseudo_terminal.h"

namespace qelmor::testing {
namespace {

using ::testing::ElementsAreArray;

// Wire tests need no waiting; the reply tests use the system clock.
class NoWaitClock final : public Clock {
 public:
  // Sleep returns at once. The wire tests therefore run without delay, and with no peer answering,
  // every accepted command ends as kNothingReceived.
  void Sleep(int) override {}
};

// Each test gets a fresh pseudo-terminal whose slave is listed in port's list under the name kept
// in `name`. A test that builds its own SerialPort lists the slave again in that port's list.
class PtyPort : public ::testing::Test {
 protected:
  void SetUp() override {
    // Nothing in these tests can run without an open pty, so the failure reports the pty's error
    // message.
    ASSERT_TRUE(pty.is_open()) << pty.error().message();
    name = ListPty(port.ports, pty.slave_path());
  }

  // 9600 8N1.
  void Open(SerialPort& p) { ASSERT_TRUE(p.Open(name, EightNoneOne(9600))); }

  sim::PseudoTerminal pty;
  SerialPort port;
  std::u16string name;
};

// A pty keeps the rate and the stop bits (it forces 8 data bits and no
// parity; those are checked on the control word itself).
TEST_F(PtyPort, RateAndStopBitsReadBack) {
  // Every rate in the table is tried with both stop-bit settings, each time with even parity and 7
  // data bits. The settings read back through the master must show the rate and stop bits asked
  // for. Closing after each pass lets the next pass open the same name again.
  for (int baud = 0; baud < kBaudRateCount; ++baud) {
    for (int stop = 0; stop < 2; ++stop) {
      SCOPED_TRACE(BaudRateOfIndex(baud));
      const LineSettings line{BaudRateOfIndex(baud), Parity::Even, 7,
                              stop == 1 ? StopBits::Two : StopBits::One};
      ASSERT_TRUE(port.Open(name, line));
      LineSettings read;
      ASSERT_TRUE(posix::ReadLineSettings(pty.master_fd(), read));
      EXPECT_EQ(read.baud, BaudRateOfIndex(baud));
      EXPECT_EQ(read.stop_bits, stop == 1 ? StopBits::Two : StopBits::One);
      port.Close();
    }
  }
}

TEST_F(PtyPort, CommandsGoOnTheWireAsBytesAndOneCr) {
  // This port uses the system serial device with NoWaitClock. Its exchanges return at once, and
  // the bytes they wrote are then read from the master.
  SerialPort quick(MakeSystemSerialDevice(), std::make_unique<NoWaitClock>());
  ListPty(quick.ports, pty.slave_path());
  Open(quick);
  const struct {
    std::u16string command;
    Bytes wire;
  } cases[] = {
      {u"", {0x0D}},
      {u"$01M", {0x24, 0x30, 0x31, 0x4D, 0x0D}},
      {u"%0102060600", BytesOf("%0102060600\r")},
      {u"{a|b}[Z]", BytesOf("{a|b}[Z]\r")},
  };
  for (const auto& c : cases) {
    std::u16string reply;
    EXPECT_EQ(quick.SendText(c.command, reply), TextResult::kNothingReceived);
    // ReadFor waits up to 2 s for exactly the expected number of bytes. ElementsAreArray then
    // requires those bytes in order.
    EXPECT_THAT(ReadFor(pty.master_fd(), c.wire.size(), 2000), ElementsAreArray(c.wire));
  }
  std::u16string reply;
  // The refused command must leave the wire empty: waiting 100 ms for a single byte yields
  // nothing.
  EXPECT_EQ(quick.SendText(u"(1)", reply), TextResult::kIllegalCharacter);
  EXPECT_TRUE(ReadFor(pty.master_fd(), 1, 100).empty());
}

TEST_F(PtyPort, FramesGoOnTheWireAsTheirBytes) {
  SerialPort quick(MakeSystemSerialDevice(), std::make_unique<NoWaitClock>());
  ListPty(quick.ports, pty.slave_path());
  Open(quick);
  const Bytes request{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
  const struct {
    std::u16string frame;
    Bytes wire;
  } cases[] = {
      {u"01 03 00 00 00 01 84 0a ", request},
      {u"01 03 00 00 00 01 84 0a", request},
      {u"1 2 3", {0x00, 0x03}},
      {u"0a 0d 11 13 ff", {0x0A, 0x0D, 0x11, 0x13, 0xFF}},
  };
  for (const auto& c : cases) {
    std::u16string reply;
    EXPECT_EQ(quick.SendHex(c.frame, reply), HexResult::kWritten);
    // Asking for one byte more than expected shows that nothing follows the frame's own bytes. The
    // 300 ms bound ends the wait for that extra byte.
    EXPECT_THAT(ReadFor(pty.master_fd(), c.wire.size() + 1, 300), ElementsAreArray(c.wire));
  }
  std::u16string reply;
  EXPECT_EQ(quick.SendHex(u"01 0", reply), HexResult::kMalformedLength);
  EXPECT_EQ(quick.SendHex(u"0x", reply), HexResult::kIllegalGroup);
  EXPECT_TRUE(ReadFor(pty.master_fd(), 1, 100).empty());
}

TEST_F(PtyPort, RawModeWhateverTheLineWasBefore) {
  // A cooked line maps CR to NL, NL to CR NL, echoes and honours XON/XOFF;
  // the open must undo all of it.
  termios cooked{};
  // Each flag set here would change the reply below if the open left it in place. ICRNL turns CR
  // into NL, IXON swallows 0x11 and 0x13, ICANON holds input until a line ends, and ISIG treats
  // 0x03, the usual interrupt character, as a signal.
  ASSERT_EQ(tcgetattr(pty.master_fd(), &cooked), 0);
  cooked.c_iflag |= ICRNL | IXON;
  cooked.c_oflag |= OPOST | ONLCR;
  cooked.c_lflag |= ICANON | ECHO | ISIG;
  ASSERT_EQ(tcsetattr(pty.master_fd(), TCSANOW, &cooked), 0);

  // The reply mixes CR, XON, XOFF, NL, 0x03 and the high byte 0xB0 with ordinary text, so any
  // cooked processing left on the line would alter or drop one of them.
  Responder device(pty.master_fd(), Responder::TextReplies([](const std::string&) {
                     return Reply{{'!', '0', '1', 0x0D, 0x11, 0x13, 0x0A, 0x03, 0xB0}};
                   }));
  port.first_wait_ms = 100;
  port.poll_interval_ms = 10;
  Open(port);
  std::u16string reply;
  ASSERT_EQ(port.SendText(u"$01M", reply), TextResult::kReply);
  // Every control byte arrives unchanged and in place, and 0xB0 becomes U+FFB0, as in the
  // fake-device tests.
  EXPECT_EQ(reply, std::u16string(u"!01\r\x11\x13\n\x03\uffb0"));
}

TEST_F(PtyPort, ReplyAndPollCount) {
  Responder device(pty.master_fd(), Responder::TextReplies([](const std::string& command) {
                     return Reply{BytesOf(command == "$01M" ? "!01MODULE\r" : "?01\r")};
                   }));
  // A 150 ms first wait gives the responder thread time to answer completely before the first
  // look, which is why one poll is expected for each exchange.
  port.first_wait_ms = 150;
  port.poll_interval_ms = 10;
  port.show_poll_count = true;
  std::vector<int> shown;
  port.set_poll_notifier([&](int polls) { shown.push_back(polls); });
  Open(port);
  std::u16string reply;
  ASSERT_EQ(port.SendText(u"$01M", reply), TextResult::kReply);
  EXPECT_EQ(reply, u"!01MODULE\r");
  ASSERT_EQ(port.SendText(u"$01X", reply), TextResult::kReply);
  EXPECT_EQ(reply, u"?01\r");
  // Each reply was complete at the first look: one poll counted.
  EXPECT_EQ(shown, (std::vector<int>{1, 1}));
}

// No responder runs, so the queue is empty at the first look. The reply is kept, and the notifier
// is not called, just as in the fake's silent case.
TEST_F(PtyPort, SilenceIsNothingReceived) {
  port.first_wait_ms = 20;
  port.poll_interval_ms = 5;
  port.show_poll_count = true;
  bool shown = false;
  port.set_poll_notifier([&](int) { shown = true; });
  Open(port);
  std::u16string reply = u"kept";
  EXPECT_EQ(port.SendText(u"$02M", reply), TextResult::kNothingReceived);
  EXPECT_EQ(reply, u"kept");
  EXPECT_FALSE(shown);
}

// The first answer is held back 150 ms, past the 20 ms first wait, so the first exchange sees
// nothing. The 400 ms sleep lets LATE reach the input queue. The next SendText purges before
// writing, so only NOW comes back.
TEST_F(PtyPort, LateReplyIsPurgedByTheNextExchange) {
  int request = 0;
  Responder device(pty.master_fd(), Responder::TextReplies([&](const std::string&) {
                     ++request;
                     return request == 1 ? Reply{BytesOf("LATE\r"), 150} : Reply{BytesOf("NOW\r")};
                   }));
  port.first_wait_ms = 20;
  port.poll_interval_ms = 5;
  Open(port);
  std::u16string reply = u"kept";
  EXPECT_EQ(port.SendText(u"#01", reply), TextResult::kNothingReceived);
  EXPECT_EQ(reply, u"kept");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // LATE is queued by now
  // The first wait is raised so that NOW has time to arrive before the first look.
  port.first_wait_ms = 100;
  ASSERT_EQ(port.SendText(u"#01", reply), TextResult::kReply);
  EXPECT_EQ(reply, u"NOW\r");
}

TEST_F(PtyPort, HexReplyAsFrameText) {
  // The answer waits until all 8 bytes of the frame have arrived, returning nullopt while a
  // request is still partial.
  Responder device(pty.master_fd(), [](const Bytes& request) -> std::optional<Reply> {
    if (request.size() < 8) return std::nullopt;
    return Reply{{0x01, 0x83, 0x02, 0xC0, 0xF1}};
  });
  Open(port);
  std::u16string reply;
  ASSERT_EQ(port.SendHex(u"01 03 00 00 00 01 84 0a ", reply), HexResult::kWritten);
  // Default timing is used, and every byte, including 0xF1, shows as a lower-case group with a
  // trailing space.
  EXPECT_EQ(reply, u"01 83 02 c0 f1 ");
}

TEST_F(PtyPort, VanishedDeviceFailsTheWriteAndThePortOpensAgain) {
  Open(port);
  // After the hang-up, every write fails. This includes the empty frame, which has no bytes to
  // send yet still reports kWriteFailed.
  pty.HangUp();
  std::u16string reply = u"kept";
  EXPECT_EQ(port.SendText(u"$01M", reply), TextResult::kWriteFailed);
  EXPECT_EQ(port.SendHex(u"01 03 00 00 00 01 84 0a ", reply), HexResult::kWriteFailed);
  EXPECT_EQ(port.SendHex(u"", reply), HexResult::kWriteFailed);
  EXPECT_EQ(reply, u"kept");
  // Closing after the failures clears opened, so the same SerialPort can open a fresh pty listed
  // under its new name.
  port.Close();
  EXPECT_FALSE(port.opened);

  sim::PseudoTerminal replacement;
  ASSERT_TRUE(replacement.is_open());
  Responder device(replacement.master_fd(), Responder::TextReplies([](const std::string&) {
                     return Reply{BytesOf("!01\r")};
                   }));
  const std::u16string again = ListPty(port.ports, replacement.slave_path());
  ASSERT_TRUE(port.Open(again, EightNoneOne(9600)));
  port.first_wait_ms = 100;
  port.poll_interval_ms = 10;
  ASSERT_EQ(port.SendText(u"$01M", reply), TextResult::kReply);
  EXPECT_EQ(reply, u"!01\r");
}

TEST_F(PtyPort, OpenFailures) {
  // A name absent from the list fails as kNotFound.
  EXPECT_FALSE(port.Open(u"COM3x", EightNoneOne(9600)));  // not in the list
  EXPECT_EQ(port.last_open_error(), OpenError::kNotFound);

  // A name that is listed but whose device path does not exist also fails as kNotFound and leaves
  // the port closed.
  port.ports.AddScannedPort(u"Ghost (qelmor-no-such-port)");
  EXPECT_FALSE(port.Open(u"Ghost (qelmor-no-such-port)", EightNoneOne(9600)));
  EXPECT_EQ(port.last_open_error(), OpenError::kNotFound);
  EXPECT_FALSE(port.opened);

  // A second qelmor in this process: separate opens exclude each other.
  Open(port);
  SerialPort other;
  ListPty(other.ports, pty.slave_path());
  // While port holds the slave open, the second port's open fails with kBusy. After port closes,
  // the same open succeeds.
  EXPECT_FALSE(other.Open(name, EightNoneOne(9600)));
  EXPECT_EQ(other.last_open_error(), OpenError::kBusy);
  port.Close();
  EXPECT_TRUE(other.Open(name, EightNoneOne(9600)));
}

}  // namespace
}  // namespace qelmor::testing
