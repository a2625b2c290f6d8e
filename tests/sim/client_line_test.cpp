// SPDX-License-Identifier: GPL-3.0-or-later
// The devices' own line: `--line` read strictly, a client heard only when its
// side of the pseudo-terminal is set the same, and the line switched while
// serving.

#include <gtest/gtest.h>
#include <termios.h>

#include "line_fixture.h"
#include "sim/client_line.h"

namespace qelmor::sim::testing {
namespace {

// Each text is a rate, a comma, then data bits, a parity letter in either case and a stop-bit
// count; only 8 data bits, N/E/O parity, 1 or 2 stop bits and a positive rate of sane size pass,
// and anything missing or extra is refused.
TEST(DeviceLineText, ReadsRateParityAndStopBits) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t baud;
    LineParity parity;
    int stop_bits;
  };
  const Case cases[] = {
      {"19200,8E1", true, 19200, LineParity::kEven, 1},
      {"9600,8n2", true, 9600, LineParity::kNone, 2},
      {"115200,8O1", true, 115200, LineParity::kOdd, 1},
      {"250000,8N1", true, 250000, LineParity::kNone, 1},
      {"19200", false, 0, {}, 0},
      {"19200,", false, 0, {}, 0},
      {"19200,7E1", false, 0, {}, 0},  // a pty keeps no data bits
      {"19200,8X1", false, 0, {}, 0},
      {"19200,8N3", false, 0, {}, 0},
      {"19200,8N11", false, 0, {}, 0},
      {"0,8N1", false, 0, {}, 0},
      {"fast,8N1", false, 0, {}, 0},
      {"-9600,8N1", false, 0, {}, 0},
      {"99999999,8N1", false, 0, {}, 0},
      {",8N1", false, 0, {}, 0},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto line = ParseDeviceLine(c.text, error);
    ASSERT_EQ(line.has_value(), c.ok) << c.text;
    if (!c.ok) {
      // A refused text is quoted back in the error message.
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(line->baud, c.baud) << c.text;
    EXPECT_EQ(line->parity, c.parity) << c.text;
    EXPECT_EQ(line->stop_bits, c.stop_bits) << c.text;
  }
}

// A device hears a client only when rate, parity and stop bits all match.
TEST(DeviceLineHears, OnlyTheSameRateAndFrame) {
  const DeviceLine even{19200, LineParity::kEven, 1};
  const DeviceLine none{19200, LineParity::kNone, 1};
  const DeviceLine odd{19200, LineParity::kOdd, 1};
  const DeviceLine two{19200, LineParity::kNone, 2};
  // The parity enable bit never reaches the master: only PARODD and INPCK do.
  const ClientLine plain = ClientLineOf(19200, 0, 0);
  const ClientLine odd_client = ClientLineOf(19200, PARODD, 0);
  const ClientLine checked = ClientLineOf(19200, 0, INPCK);
  const ClientLine two_stop = ClientLineOf(19200, CSTOPB, 0);
  const ClientLine slow = ClientLineOf(9600, 0, 0);

  EXPECT_TRUE(Hears(none, plain));
  EXPECT_FALSE(Hears(none, odd_client));
  // INPCK alone stands for even parity, so a device with no parity refuses it while an even one
  // (below) accepts it.
  EXPECT_FALSE(Hears(none, checked));
  EXPECT_FALSE(Hears(none, two_stop));
  EXPECT_FALSE(Hears(none, slow));
  EXPECT_TRUE(Hears(odd, odd_client));
  EXPECT_FALSE(Hears(odd, plain));
  EXPECT_TRUE(Hears(even, checked));
  EXPECT_FALSE(Hears(even, odd_client));
  EXPECT_TRUE(Hears(two, two_stop));
  EXPECT_FALSE(Hears(two, plain));
}

class LineOfDevices : public LineTest {
 protected:
  // The three frame bits are cleared before cflag_bits are added, so each call sets the whole
  // frame rather than adding to the previous one.
  void SetClient(speed_t speed, tcflag_t cflag_bits) {
    termios tio{};
    ASSERT_EQ(tcgetattr(client_->fd(), &tio), 0);
    tio.c_cflag &= ~(PARENB | PARODD | CSTOPB);
    tio.c_cflag |= cflag_bits;
    ASSERT_EQ(cfsetspeed(&tio, speed), 0);
    ASSERT_EQ(tcsetattr(client_->fd(), TCSANOW, &tio), 0);
  }
  // The request reaches the line, and no device hears it.
  void ExpectUnheard(const Bytes& request) {
    // The reply count is taken before writing, so any answer to this request shows up as a change.
    const uint64_t before = slave_->replies();
    ASSERT_TRUE(client_->Write(request));
    // Waiting until the line has every written byte keeps the check from passing before the
    // request was even read.
    ASSERT_TRUE(line_.WaitForReceived(client_->written(), milliseconds(3000)));
    EXPECT_EQ(slave_->replies(), before);
    // A short read confirms no byte came back to the client either.
    EXPECT_TRUE(client_->ReadFor(milliseconds(30)).empty());
  }
  const Bytes read_ = WithCrc({0x01, 0x03, 0x00, 0x02, 0x00, 0x01});
  const Bytes reply_ = WithCrc({0x01, 0x03, 0x02, 0x00, 0x02});
};

TEST_F(LineOfDevices, AnswersOnlyAClientOnItsLine) {
  // The line is 19200, odd, two stop bits; each of the next three clients differs from it in just
  // one of rate, parity or stop bits.
  line_.set_line(DeviceLine{19200, LineParity::kOdd, 2});
  SetClient(B9600, PARENB | PARODD | CSTOPB);
  ExpectUnheard(read_);
  SetClient(B19200, PARENB | CSTOPB);
  ExpectUnheard(read_);
  SetClient(B19200, PARENB | PARODD);
  ExpectUnheard(read_);
  // Every device of the line shares it, the character module as well.
  ExpectUnheard(ToBytes("$01M\r"));
  // The character module counted no reply, so it was filtered by the line and not merely slow.
  EXPECT_EQ(module_->replies(), 0u);
  SetClient(B19200, PARENB | PARODD | CSTOPB);
  // Only the exact match gets the Modbus reply.
  EXPECT_EQ(Request(read_, reply_.size()), reply_);
}

// With no line set, any client frame (here 300 baud, two stop bits) is served; setting a line that
// differs in stop bits silences it, and clearing the line restores service.
TEST_F(LineOfDevices, AnyClientWithoutALine) {
  SetClient(B300, CSTOPB);
  EXPECT_EQ(Request(read_, reply_.size()), reply_);
  line_.set_line(DeviceLine{300, LineParity::kNone, 1});
  ExpectUnheard(read_);
  line_.set_line(std::nullopt);
  EXPECT_EQ(Request(read_, reply_.size()), reply_);
}

TEST_F(LineOfDevices, ADeviceOnALineOfItsOwn) {
  line_.set_line(DeviceLine{19200, LineParity::kNone, 1});
  // Slave 2 gets a line of its own, which takes the place of the shared line for it alone.
  line_.AddModbusDevice(2).set_line(DeviceLine{9600, LineParity::kOdd, 1});
  const Bytes read_2 = WithCrc({0x02, 0x03, 0x00, 0x02, 0x00, 0x01});
  const Bytes reply_2 = WithCrc({0x02, 0x03, 0x02, 0x00, 0x02});
  // On slave 2's line, slave 1 on the shared line stays silent while slave 2 answers.
  SetClient(B9600, PARENB | PARODD);
  ExpectUnheard(read_);
  EXPECT_EQ(Request(read_2, reply_2.size()), reply_2);
  SetClient(B19200, 0);
  EXPECT_EQ(Request(read_, reply_.size()), reply_);
  // Back on the shared line, slave 2 stays silent in turn.
  EXPECT_TRUE(client_->Write(read_2));
  EXPECT_TRUE(client_->ReadFor(milliseconds(50)).empty());
}

}  // namespace
}  // namespace qelmor::sim::testing
