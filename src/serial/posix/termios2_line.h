// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Line settings on a terminal descriptor through termios2, so that rates
// outside the classic Bnnn list (14400, 56000, 128000, 256000) are set too.
// Kept apart from <termios.h>: the kernel's and the C library's termios
// headers cannot share a translation unit.

#include <cstdint>

#include "serial/serial_device.h"

namespace qelmor::posix {

// The part of a termios2 that selects the rate and the character frame.
struct LineControl {
  uint32_t cflag = 0;
  uint32_t ispeed = 0;
  uint32_t ospeed = 0;
};

// Changes the driver's `control` to select `settings`: rate (a Bnnn code, or
// BOTHER with the rate in the speed fields), parity, data and stop bits, with
// the receiver on and carrier detect ignored (as a Windows port does). Other
// bits, hardware flow control among them, are kept. False, and `control`
// unchanged, when data_bits is not 6, 7 or 8.
bool EncodeLineControl(const LineSettings& settings, LineControl& control);
// The settings that `control` selects; false for a data size other than 6, 7
// or 8.
bool DecodeLineControl(const LineControl& control, LineSettings& settings);

// Raw mode with the given settings; false when the driver refused. A pty
// keeps the rate and the stop bits but always reports 8 data bits and no
// parity.
bool ApplyLineSettings(int fd, const LineSettings& settings);
// What the driver holds now; on a pty master, the slave's settings.
bool ReadLineSettings(int fd, LineSettings& settings);

}  // namespace qelmor::posix
