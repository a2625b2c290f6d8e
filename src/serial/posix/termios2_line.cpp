// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/posix/termios2_line.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <array>
#include <utility>

namespace qelmor::posix {
namespace {

// Rates the kernel knows by a Bnnn code; every other rate goes as BOTHER with
// the rate in c_ospeed / c_ispeed.
constexpr std::array<std::pair<uint32_t, uint32_t>, 12> kClassicRates{{
    {300, B300},
    {600, B600},
    {1200, B1200},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
    {230400, B230400},
    {460800, B460800},
}};

uint32_t RateCode(uint32_t rate) {
  for (const auto& [r, code] : kClassicRates) {
    if (r == rate) return code;
  }
  return BOTHER;
}

}  // namespace

bool EncodeLineControl(const LineSettings& settings, LineControl& control) {
  uint32_t size = 0;
  switch (settings.data_bits) {
    case 6:
      size = CS6;
      break;
    case 7:
      size = CS7;
      break;
    case 8:
      size = CS8;
      break;
    default:
      return false;
  }
  uint32_t cflag = control.cflag;
  cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CBAUD | (CBAUD << IBSHIFT));
  cflag |= CREAD | CLOCAL | size;
  if (settings.parity == Parity::Even) cflag |= PARENB;
  if (settings.parity == Parity::Odd) cflag |= PARENB | PARODD;
  if (settings.stop_bits == StopBits::Two) cflag |= CSTOPB;
  const uint32_t code = RateCode(settings.baud);
  cflag |= code | (code << IBSHIFT);
  control = {cflag, settings.baud, settings.baud};
  return true;
}

bool DecodeLineControl(const LineControl& control, LineSettings& settings) {
  LineSettings decoded;
  switch (control.cflag & CSIZE) {
    case CS6:
      decoded.data_bits = 6;
      break;
    case CS7:
      decoded.data_bits = 7;
      break;
    case CS8:
      decoded.data_bits = 8;
      break;
    default:
      return false;
  }
  const uint32_t code = control.cflag & CBAUD;
  decoded.baud = control.ospeed;
  for (const auto& [rate, classic] : kClassicRates) {
    if (classic == code) decoded.baud = rate;
  }
  if ((control.cflag & PARENB) == 0) {
    decoded.parity = Parity::None;
  } else {
    decoded.parity = (control.cflag & PARODD) != 0 ? Parity::Odd : Parity::Even;
  }
  decoded.stop_bits = (control.cflag & CSTOPB) != 0 ? StopBits::Two : StopBits::One;
  settings = decoded;
  return true;
}

bool ApplyLineSettings(int fd, const LineSettings& settings) {
  termios2 tio{};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  LineControl control{tio.c_cflag, tio.c_ispeed, tio.c_ospeed};
  if (!EncodeLineControl(settings, control)) return false;
  tio.c_cflag = control.cflag;
  tio.c_ispeed = control.ispeed;
  tio.c_ospeed = control.ospeed;

  // Raw mode: bytes pass unchanged in both directions. No CR/NL mapping, no
  // echo, no signals; a received 0x11 or 0x13 is data (Modbus replies hold
  // them), not XON/XOFF. A byte with a parity error is delivered as received
  // and the error ignored, as the exchanges ignore line errors.
  tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | INPCK);
  tio.c_oflag &= ~OPOST;
  tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  return ioctl(fd, TCSETS2, &tio) == 0;
}

bool ReadLineSettings(int fd, LineSettings& settings) {
  termios2 tio{};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  return DecodeLineControl({tio.c_cflag, tio.c_ispeed, tio.c_ospeed}, settings);
}

}  // namespace qelmor::posix
