// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a slave scan is to try: slave ids, baud rates and frames, and the
// probe, read from the lists a user types ("1-10,20", "9600,19200",
// "8N1,8E1"). A list is taken whole or refused with the piece that is wrong.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "serial/serial_device.h"

namespace qelmor {

inline constexpr int kScanFirstId = 1;
inline constexpr int kScanLastId = 247;

// A frame of the scan: always 8 data bits.
struct ScanFormat {
  Parity parity = Parity::None;
  StopBits stop_bits = StopBits::One;
  friend bool operator==(const ScanFormat&, const ScanFormat&) = default;
};

struct ScanPlan {
  std::vector<uint8_t> ids;
  std::vector<uint32_t> bauds;
  std::vector<ScanFormat> formats;
  uint8_t function = 3;  // 3 holding or 4 input register
  uint16_t address = 0;
  std::chrono::milliseconds timeout{100};
  // Ask each device found who it is.
  bool identify = true;
  // On a Modbus TCP server: the unit ids are probed under MBAP headers and
  // there is no line to set, so `bauds` and `formats` are not used.
  bool modbus_tcp = false;
};

enum class ScanListProblem {
  kNone,
  kEmpty,         // nothing in the list
  kNotANumber,    // a piece that is not a number, a range or a frame
  kOutOfRange,    // an id outside 1-247, or a rate not on the baud list
  kBackwards,     // a range whose end is below its start
  kUnknownFormat  // a frame that is not 8N1, 8E1, 8O1, 8N2, 8E2 or 8O2
};

struct ScanListError {
  ScanListProblem problem = ScanListProblem::kNone;
  std::string piece;  // the piece that is wrong
  bool ok() const { return problem == ScanListProblem::kNone; }
};

// "1-247", "1,5,10-20": comma-separated ids and ranges, each id once, in
// the order typed.
ScanListError ParseIdList(std::string_view text, std::vector<uint8_t>& ids);
// "9600,19200": rates of the baud list, each once.
ScanListError ParseBaudList(std::string_view text, std::vector<uint32_t>& bauds);
// "8N1,8E1": frames, each once; letters in either case.
ScanListError ParseFormatList(std::string_view text, std::vector<ScanFormat>& formats);

// "8E1".
std::string FormatName(const ScanFormat& format);
// The line of one combination.
LineSettings ScanLine(uint32_t baud, const ScanFormat& format);

// What is wrong, for the user: `what` names the list ("从站地址/Slave ids").
std::string ScanListMessage(std::string_view what, const ScanListError& error);

// Probes the plan takes: ids × rates × frames (ids alone over Modbus TCP).
size_t ProbeCount(const ScanPlan& plan);

}  // namespace qelmor
