// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "codec/modbus_frame.h"
#include "fake_serial_device.h"
#include "serial/port_paths.h"

namespace qelmor::testing {
namespace {

using ::testing::ElementsAre;

// The list entry "Fake (fake)", path /dev/fake (\\.\fake on Windows).
std::string OpenFakeLine() {
  // ScannedPortPrefix supplies the platform's device-path prefix. The path is narrowed to 8-bit
  // characters to match the fake log's text, which is exact for this ASCII name.
  const std::u16string path = ScannedPortPrefix() + u"fake";
  return "open " + std::string(path.begin(), path.end());
}

// Adds the list entry whose device path OpenFakeLine describes.
void ListFake(FakePort& f) {
  f.port->ports.AddScannedPort(u"Fake (fake)");
}

// A new port is closed, uses 200 ms first wait, 18 ms interval and 250 polls, hides the poll
// count, has an unscanned empty list and has made no device calls.
TEST(SerialPort, StartsClosedWithTheDefaultTiming) {
  FakePort f;
  EXPECT_FALSE(f.port->opened);
  EXPECT_EQ(f.port->first_wait_ms, 200);
  EXPECT_EQ(f.port->poll_interval_ms, 18);
  EXPECT_EQ(f.port->max_polls, 250);
  EXPECT_FALSE(f.port->show_poll_count);
  EXPECT_TRUE(f.port->ports.entries().empty());
  EXPECT_FALSE(f.port->ports.scanned);
  EXPECT_EQ(f.port->last_open_error(), OpenError::kNone);
  EXPECT_TRUE(f.log.empty());
}

struct IndexCase {
  int baud, parity, data, stop;
  LineSettings expected;
};

// The ribbon's combo indices select the line; the port opens with it.
TEST(SerialPort, OpenTranslatesTheIndices) {
  // Traced from the rows: the baud index picks from the rate table; parity index 0, 1 and 2 give
  // Even, Odd and None; data index 0, 1 and 2 give 6, 7 and 8 bits; stop index 0 and 1 give One
  // and Two. So {9, 0, 0, 1} is 56000, Even, 6 bits, two stop bits.
  const IndexCase cases[] = {
      {0, 2, 2, 0, {300, Parity::None, 8, StopBits::One}},
      {5, 2, 2, 0, {9600, Parity::None, 8, StopBits::One}},
      {9, 0, 0, 1, {56000, Parity::Even, 6, StopBits::Two}},
      {10, 1, 1, 0, {57600, Parity::Odd, 7, StopBits::One}},
      {13, 0, 2, 1, {256000, Parity::Even, 8, StopBits::Two}},
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.baud);
    FakePort f;
    ListFake(f);
    LineSettings line;
    ASSERT_TRUE(LineSettingsOfIndices(c.baud, c.parity, c.data, c.stop, line));
    ASSERT_TRUE(f.port->Open(u"Fake (fake)", line));
    EXPECT_TRUE(f.port->opened);
    // A successful open logs exactly three calls in this order: open, purge, configure.
    EXPECT_THAT(f.log, ElementsAre(OpenFakeLine(), "purge", "configure"));
    EXPECT_EQ(f.device->settings.baud, c.expected.baud);
    EXPECT_EQ(f.device->settings.parity, c.expected.parity);
    EXPECT_EQ(f.device->settings.data_bits, c.expected.data_bits);
    EXPECT_EQ(f.device->settings.stop_bits, c.expected.stop_bits);
  }
}

TEST(SerialPort, BaudTable) {
  const unsigned rates[] = {300,   600,   1200,  2400,  4800,   9600,   14400,
                            19200, 38400, 56000, 57600, 115200, 128000, 256000};
  // BaudIndexOfRate inverts BaudRateOfIndex across all 14 entries. An index outside 0 to 13 gives
  // rate 0, and a rate not in the table gives index -1.
  for (int i = 0; i < kBaudRateCount; ++i) {
    EXPECT_EQ(BaudRateOfIndex(i), rates[i]);
    EXPECT_EQ(BaudIndexOfRate(rates[i]), i);
  }
  EXPECT_EQ(BaudRateOfIndex(-1), 0u);
  EXPECT_EQ(BaudRateOfIndex(14), 0u);
  EXPECT_EQ(BaudIndexOfRate(230400), -1);
  // The Win32 values the tables stand for.
  EXPECT_EQ(static_cast<int>(Parity::Even), 2);
  EXPECT_EQ(static_cast<int>(StopBits::Two), 2);
}

TEST(SerialPort, IndexOutsideItsTableSelectsNoLine) {
  // Each row puts exactly one index one step outside its table. A rejected row must leave line as
  // it was, which the baud value 1234 shows.
  const int bad[][4] = {{-1, 2, 2, 0}, {14, 2, 2, 0}, {5, 3, 2, 0},
                        {5, -1, 2, 0}, {5, 2, 3, 0},  {5, 2, 2, 2}};
  for (const auto& i : bad) {
    LineSettings line = EightNoneOne(1234);
    EXPECT_FALSE(LineSettingsOfIndices(i[0], i[1], i[2], i[3], line));
    EXPECT_EQ(line.baud, 1234u);
  }
}

TEST(SerialPort, LineOutsideTheTablesFailsWithoutTouchingTheDevice) {
  LineSettings five_bits = EightNoneOne(9600);
  five_bits.data_bits = 5;
  // Rate 0, a rate missing from the table and 5 data bits are all refused with kOther, and the log
  // stays empty, so the line is checked before the device is opened.
  for (const LineSettings& line : {EightNoneOne(0), EightNoneOne(230400), five_bits}) {
    FakePort f;
    ListFake(f);
    EXPECT_FALSE(f.port->Open(u"Fake (fake)", line));
    EXPECT_FALSE(f.port->opened);
    EXPECT_EQ(f.port->last_open_error(), OpenError::kOther);
    EXPECT_TRUE(f.log.empty());
  }
}

TEST(SerialPort, ParityOfLetter) {
  EXPECT_EQ(ParityOfLetter('E'), Parity::Even);
  // The lower-case 'o' shows that a letter is accepted in lower case as well. 'M' has no parity
  // and gives nullopt.
  EXPECT_EQ(ParityOfLetter('o'), Parity::Odd);
  EXPECT_EQ(ParityOfLetter('N'), Parity::None);
  EXPECT_EQ(ParityOfLetter('M'), std::nullopt);
}

// An unlisted name resolves to the empty path. The device open is still attempted with it, logged
// as "open " with nothing after, and fails as kNotFound.
TEST(SerialPort, NameNotListedOpensTheEmptyPathAndFails) {
  FakePort f;
  ListFake(f);
  EXPECT_FALSE(f.port->Open(u"COM3", EightNoneOne(9600)));
  EXPECT_FALSE(f.port->opened);
  EXPECT_EQ(f.device->opened_path, u"");
  EXPECT_EQ(f.port->last_open_error(), OpenError::kNotFound);
  EXPECT_THAT(f.log, ElementsAre("open "));
}

// last_open_error keeps kBusy after the failed open and returns to kNone only when a later open
// succeeds.
TEST(SerialPort, FailedOpenKeepsTheReasonUntilTheNextSuccess) {
  FakePort f;
  ListFake(f);
  f.device->open_error = OpenError::kBusy;
  EXPECT_FALSE(f.port->Open(u"Fake (fake)", EightNoneOne(9600)));
  EXPECT_EQ(f.port->last_open_error(), OpenError::kBusy);
  EXPECT_THAT(f.log, ElementsAre(OpenFakeLine()));

  f.device->open_error = OpenError::kNone;
  EXPECT_TRUE(f.port->Open(u"Fake (fake)", EightNoneOne(9600)));
  EXPECT_EQ(f.port->last_open_error(), OpenError::kNone);
}

TEST(SerialPort, CloseClosesTheDevice) {
  FakePort f;
  ListFake(f);
  ASSERT_TRUE(f.port->Open(u"Fake (fake)", EightNoneOne(9600)));
  f.port->Close();
  EXPECT_FALSE(f.port->opened);
  EXPECT_EQ(f.log.back(), "close");
}

// The request the consoles build: its CRC, and nothing for a function it
// cannot build.
TEST(ModbusRequest, BuiltWithItsCrcOrNotAtAll) {
  // The buffer must have room for the two CRC bytes after the six data bytes. AppendCrc writes
  // them into positions 6 and 7.
  uint8_t frame[8] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
  AppendCrc(frame, 6);
  EXPECT_EQ(frame[6], 0x84);
  EXPECT_EQ(frame[7], 0x0A);

  std::u16string out = u"unchanged";
  // Function 6, address 1, with data "0003" gives the frame text with its CRC 98 0b and a trailing
  // space. Function 4 is not built, so out keeps its previous text.
  BuildRequest(out, 1, 6, 1, 1, u"0003", u"16进制");
  EXPECT_EQ(out, u"01 06 00 01 00 03 98 0b ");
  BuildRequest(out, 1, 4, 0, 1, u"", u"16进制");
  EXPECT_EQ(out, u"01 06 00 01 00 03 98 0b ");
}

TEST(SerialPort, AJobOnTheDeviceGetsItAloneAndTheLineBack) {
  FakePort f;
  int jobs = 0;
  // The job checks that no stop is requested, then reconfigures the line itself, so the port must
  // restore its own settings afterwards.
  const auto job = [&](SerialDevice& device, Clock&, const StopCheck& stop) {
    ++jobs;
    EXPECT_FALSE(stop());
    device.Configure({1200, Parity::Odd, 8, StopBits::Two});
  };
  // RunOnDevice returns false without running the job whenever the port is not open, both before
  // the open and after the close, so jobs stays at 1.
  EXPECT_FALSE(f.port->RunOnDevice(job));  // not open
  ListFake(f);
  ASSERT_TRUE(f.port->Open(u"Fake (fake)", {19200, Parity::Even, 8, StopBits::One}));
  EXPECT_TRUE(f.port->RunOnDevice(job));
  EXPECT_EQ(jobs, 1);
  // The port's own line again, for the exchanges that follow.
  EXPECT_EQ(f.device->settings.baud, 19200u);
  EXPECT_EQ(f.device->settings.parity, Parity::Even);
  EXPECT_EQ(f.device->settings.stop_bits, StopBits::One);
  f.port->Close();
  EXPECT_FALSE(f.port->RunOnDevice(job));
  EXPECT_EQ(jobs, 1);
}

}  // namespace
}  // namespace qelmor::testing
