#pragma once
// Line settings on a terminal descriptor through termios2, so that rates
// outside the classic Bnnn list (14400, 56000, 128000, 256000) are set too.
// Kept apart from <termios.h>: the kernel's and the C library's termios
// headers cannot share a translation unit.

#include "serial/serial_device.h"

namespace qelmor::posix {

// Raw mode with the given rate, parity, data bits and stop bits; flow control
// and the modem-control handling of the driver are left alone, except that
// the line ignores carrier detect (as a Windows port does). False when the
// driver refused.
bool ApplyLineSettings(int fd, const LineSettings& settings);

// What the driver holds now; false when it cannot be read or does not map to
// LineSettings (an unsupported data size). On a pty master this reads the
// slave's settings.
bool ReadLineSettings(int fd, LineSettings& settings);

}  // namespace qelmor::posix
