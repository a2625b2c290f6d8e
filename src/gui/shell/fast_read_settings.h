// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fast read is remembered between runs; it starts off.

#include "serial/serial_port.h"

namespace qelmor::gui {

// Sets the port's fast read and response time-out from the settings; a
// missing or out-of-range value keeps the port's default.
void LoadFastRead(SerialPort& port);
void StoreFastRead(const SerialPort& port);

}  // namespace qelmor::gui
