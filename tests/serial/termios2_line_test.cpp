// SPDX-License-Identifier: GPL-3.0-or-later
// The termios2 control word against the C library's own constants, which are
// the kernel's ABI values.

#include "serial/posix/termios2_line.h"

#include <gtest/gtest.h>
#include <termios.h>

#include "serial/serial_port.h"

namespace qelmor::posix {
namespace {

constexpr uint32_t kBother = 0010000;  // the kernel's "rate in the speed fields"
// The input speed code sits in the same CBAUD-wide field shifted up by this many bits, so the
// tests read it back as (cflag >> 16) & CBAUD.
constexpr uint32_t kIbshift = 16;
// What a driver may report before the open: hardware flow control and hang-up
// on close, which the open must keep.
constexpr uint32_t kDriverWord = B38400 | CS8 | CRTSCTS | HUPCL;

// Walks the whole rate table: a rate with a standard B code must encode to that code, and a rate
// without one (14400, 56000, 128000, 256000) must encode to kBother, with the exact rate carried
// in ospeed and ispeed either way.
TEST(LineControl, EveryRateOfTheTable) {
  const struct {
    uint32_t rate;
    uint32_t code;
  } rates[] = {{300, B300},       {600, B600},      {1200, B1200},    {2400, B2400},
               {4800, B4800},     {9600, B9600},    {14400, kBother}, {19200, B19200},
               {38400, B38400},   {56000, kBother}, {57600, B57600},  {115200, B115200},
               {128000, kBother}, {256000, kBother}};
  // The table here must be exactly as long as the library's, so a rate added there fails this test
  // until it is listed here too.
  ASSERT_EQ(std::size(rates), static_cast<size_t>(kBaudRateCount));
  for (int i = 0; i < kBaudRateCount; ++i) {
    SCOPED_TRACE(rates[i].rate);
    ASSERT_EQ(BaudRateOfIndex(i), rates[i].rate);
    // The control word starts as the driver reported it, with stale 38400 speeds, so each pass
    // proves the encode replaces the speed codes instead of OR-ing into them.
    LineControl control{kDriverWord, 38400, 38400};
    LineSettings settings;
    settings.baud = rates[i].rate;
    ASSERT_TRUE(EncodeLineControl(settings, control));
    EXPECT_EQ(control.cflag & CBAUD, rates[i].code);
    EXPECT_EQ((control.cflag >> kIbshift) & CBAUD, rates[i].code);
    EXPECT_EQ(control.ospeed, rates[i].rate);
    EXPECT_EQ(control.ispeed, rates[i].rate);
    // CREAD and CLOCAL must be added by the encode, since kDriverWord lacks them, while CRTSCTS
    // and HUPCL must survive from the driver's word.
    EXPECT_EQ(control.cflag & (CRTSCTS | HUPCL | CREAD | CLOCAL),
              static_cast<uint32_t>(CRTSCTS | HUPCL | CREAD | CLOCAL));

    LineSettings decoded;
    ASSERT_TRUE(DecodeLineControl(control, decoded));
    EXPECT_EQ(decoded.baud, rates[i].rate);
  }
}

TEST(LineControl, ParityDataAndStopBits) {
  const struct {
    Parity parity;
    int data_bits;
    StopBits stop;
    uint32_t flags;  // of CSIZE | PARENB | PARODD | CSTOPB
  } cases[] = {
      {Parity::None, 8, StopBits::One, CS8},
      {Parity::Even, 8, StopBits::One, CS8 | PARENB},
      {Parity::Odd, 7, StopBits::One, CS7 | PARENB | PARODD},
      {Parity::None, 6, StopBits::Two, CS6 | CSTOPB},
      {Parity::Even, 7, StopBits::Two, CS7 | PARENB | CSTOPB},
  };
  for (const auto& c : cases) {
    // PARODD and CSTOPB are preset so that cases wanting them clear show the encode clears old
    // frame bits rather than only setting new ones.
    LineControl control{kDriverWord | PARODD | CSTOPB, 0, 0};
    const LineSettings settings{9600, c.parity, c.data_bits, c.stop};
    ASSERT_TRUE(EncodeLineControl(settings, control));
    EXPECT_EQ(control.cflag & (CSIZE | PARENB | PARODD | CSTOPB), c.flags);

    LineSettings decoded;
    ASSERT_TRUE(DecodeLineControl(control, decoded));
    EXPECT_EQ(decoded.parity, c.parity);
    EXPECT_EQ(decoded.data_bits, c.data_bits);
    EXPECT_EQ(decoded.stop_bits, c.stop);
  }
}

TEST(LineControl, RefusesDataSizesOutsideSixToEight) {
  // Five bits is refused as well as 9 and 0: only six to eight data bits are accepted.
  for (int bits : {5, 9, 0}) {
    LineControl control{kDriverWord, 1, 2};
    LineSettings settings;
    settings.data_bits = bits;
    EXPECT_FALSE(EncodeLineControl(settings, control));
    // A refused encode leaves the control word untouched, speeds included (ospeed stays 2).
    EXPECT_EQ(control.cflag, kDriverWord);
    EXPECT_EQ(control.ospeed, 2u);
  }
  LineSettings decoded;
  // Decode refuses a word carrying CS5 in the same way.
  EXPECT_FALSE(DecodeLineControl({B9600 | CS5, 9600, 9600}, decoded));
}

}  // namespace
}  // namespace qelmor::posix
