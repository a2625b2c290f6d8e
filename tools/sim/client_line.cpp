// SPDX-License-Identifier: GPL-3.0-or-later
// termios2 from the kernel's header: it cannot share a file with <termios.h>.
#include "sim/client_line.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cctype>

namespace qelmor::sim {

std::optional<DeviceLine> ParseDeviceLine(const std::string& text, std::string& error) {
  const auto comma = text.find(',');
  // The rate is the text before the first comma; without a comma the format is empty and fails the
  // check below.
  const std::string rate = text.substr(0, comma);
  const std::string format = comma == std::string::npos ? "" : text.substr(comma + 1);
  DeviceLine line;
  // At most seven digits keeps std::stoul in range; a rate of 0 is refused too.
  bool digits = !rate.empty() && rate.size() <= 7;
  for (char c : rate) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (!digits || std::stoul(rate) == 0) {
    error = "'" + text + "': the rate must be a number of baud, e.g. 19200,8E1";
    return std::nullopt;
  }
  line.baud = static_cast<uint32_t>(std::stoul(rate));
  // Exactly three characters: '8', a parity letter checked next, and '1' or '2'.
  if (format.size() != 3 || format[0] != '8' || (format[2] != '1' && format[2] != '2')) {
    error = "'" + text +
            "': the format must be 8 data bits, parity N, E or O and 1 or 2 stop bits, e.g. 8E1";
    return std::nullopt;
  }
  // The parity letter is taken in either case.
  switch (std::toupper(static_cast<unsigned char>(format[1]))) {
    case 'N':
      line.parity = LineParity::kNone;
      break;
    case 'E':
      line.parity = LineParity::kEven;
      break;
    case 'O':
      line.parity = LineParity::kOdd;
      break;
    default:
      error = "'" + text + "': the parity must be N, E or O";
      return std::nullopt;
  }
  line.stop_bits = format[2] - '0';
  return line;
}

// Keeps the rate, the odd flag, whether input parity is checked and the stop count; data bits and
// PARENB are not read.
ClientLine ClientLineOf(uint32_t baud, uint32_t cflag, uint32_t iflag) {
  ClientLine line;
  line.baud = baud;
  line.odd = (cflag & PARODD) != 0;
  line.parity_checked = (iflag & INPCK) != 0;
  line.stop_bits = (cflag & CSTOPB) != 0 ? 2 : 1;
  return line;
}

std::optional<ClientLine> ReadClientLine(int master_fd) {
  struct termios2 tio {};
  if (ioctl(master_fd, TCGETS2, &tio) != 0) return std::nullopt;
  return ClientLineOf(tio.c_ospeed, tio.c_cflag, tio.c_iflag);
}

// Rate and stop bits must match; even parity needs PARODD clear, and no parity also needs input
// parity checking off.
bool Hears(const DeviceLine& device, const ClientLine& client) {
  if (device.baud != client.baud || device.stop_bits != client.stop_bits) return false;
  switch (device.parity) {
    case LineParity::kOdd:
      return client.odd;
    case LineParity::kEven:
      return !client.odd;
    case LineParity::kNone:
      return !client.odd && !client.parity_checked;
  }
  // Reached only for a parity value outside the three named ones.
  return false;
}

}  // namespace qelmor::sim
