// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why a port did not open, in the words shown under "串口打开失败/Failed to
// open serial port".

#include <QString>
#include <string>

#include "serial/serial_device.h"

namespace qelmor::gui {

// The path stands on a line of its own, so the box never wraps it in the
// middle ("/dev/ ttyS2"). `path` is the device the port name maps to, empty
// when no port was chosen (or the name is not in the list); `detail` the
// device's own words (SerialPort::last_open_detail), which say more than
// `error` when present.
QString OpenErrorText(OpenError error, const QString& path, const std::string& detail = {});

}  // namespace qelmor::gui
