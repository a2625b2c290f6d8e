// SPDX-License-Identifier: GPL-3.0-or-later
// termios2 from the kernel's header: it cannot share a file with <termios.h>.
#include "sim/character_time.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace qelmor::sim {

std::chrono::nanoseconds CharacterTime(uint32_t baud, int data_bits, bool parity, int stop_bits) {
  // One start bit plus data, parity and stop bits; e.g. 8N1 is 10 bits, and at 9600 baud 10 * 1e9
  // / 9600 gives 1041666 ns.
  const int64_t bits = 1 + data_bits + (parity ? 1 : 0) + stop_bits;
  return std::chrono::nanoseconds(bits * 1'000'000'000 / baud);
}

std::optional<std::chrono::nanoseconds> LineCharacterTime(int master_fd) {
  struct termios2 tio {};
  // A rate of 0 is refused before CharacterTime divides by it.
  if (ioctl(master_fd, TCGETS2, &tio) != 0 || tio.c_ospeed == 0) return std::nullopt;
  int data_bits = 8;
  // CS8, and any size not matched below, counts as 8 data bits.
  switch (tio.c_cflag & CSIZE) {
    case CS5:
      data_bits = 5;
      break;
    case CS6:
      data_bits = 6;
      break;
    case CS7:
      data_bits = 7;
      break;
    default:
      break;
  }
  return CharacterTime(tio.c_ospeed, data_bits, (tio.c_cflag & PARENB) != 0,
                       (tio.c_cflag & CSTOPB) != 0 ? 2 : 1);
}

}  // namespace qelmor::sim
