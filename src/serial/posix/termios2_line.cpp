#include "serial/posix/termios2_line.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <array>
#include <utility>

namespace qelmor::posix {
namespace {

// Rates the kernel knows by a Bnnn code; every other rate goes as BOTHER with
// the rate in c_ospeed / c_ispeed.
constexpr std::array<std::pair<uint32_t, unsigned>, 12> kClassicRates{{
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

unsigned ClassicCode(uint32_t rate) {
  for (const auto& [r, code] : kClassicRates) {
    if (r == rate) return code;
  }
  return BOTHER;
}

}  // namespace

bool ApplyLineSettings(int fd, const LineSettings& settings) {
  unsigned size = 0;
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
  termios2 tio{};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;

  // Raw mode: bytes pass unchanged in both directions. No CR/NL mapping, no
  // echo, no signals; a received 0x11 or 0x13 is data (Modbus replies hold
  // them), not XON/XOFF. A byte with a parity error is delivered as received
  // and the error ignored, as the exchanges ignore line errors.
  tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | INPCK);
  tio.c_oflag &= ~OPOST;
  tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;

  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  // CLOCAL: a missing carrier neither blocks nor hangs up the port, as on
  // Windows where DCD is only reported.
  tio.c_cflag |= CREAD | CLOCAL | size;
  if (settings.parity == Parity::Even) tio.c_cflag |= PARENB;
  if (settings.parity == Parity::Odd) tio.c_cflag |= PARENB | PARODD;
  if (settings.stop_bits == StopBits::Two) tio.c_cflag |= CSTOPB;

  const unsigned code = ClassicCode(settings.baud);
  tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= code | (code << IBSHIFT);
  tio.c_ispeed = settings.baud;
  tio.c_ospeed = settings.baud;
  return ioctl(fd, TCSETS2, &tio) == 0;
}

bool ReadLineSettings(int fd, LineSettings& settings) {
  termios2 tio{};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  LineSettings read;
  const unsigned code = tio.c_cflag & CBAUD;
  read.baud = tio.c_ospeed;
  for (const auto& [rate, classic] : kClassicRates) {
    if (classic == code) read.baud = rate;
  }
  switch (tio.c_cflag & CSIZE) {
    case CS6:
      read.data_bits = 6;
      break;
    case CS7:
      read.data_bits = 7;
      break;
    case CS8:
      read.data_bits = 8;
      break;
    default:
      return false;
  }
  if ((tio.c_cflag & PARENB) == 0) {
    read.parity = Parity::None;
  } else {
    read.parity = (tio.c_cflag & PARODD) != 0 ? Parity::Odd : Parity::Even;
  }
  read.stop_bits = (tio.c_cflag & CSTOPB) != 0 ? StopBits::Two : StopBits::One;
  settings = read;
  return true;
}

}  // namespace qelmor::posix
