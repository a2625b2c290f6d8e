// SPDX-License-Identifier: GPL-3.0-or-later
// Who a Modbus device says it is: read device identification (function 43,
// MEI type 14: vendor, product code, revision) and, for devices without it,
// report server id (function 17). Requests, when a reply is complete, and
// what it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qelmor {

inline constexpr uint8_t kReadDeviceIdFunction = 0x2B;
inline constexpr uint8_t kDeviceIdMeiType = 0x0E;
inline constexpr uint8_t kReportServerIdFunction = 0x11;

// 43/14 with read code 01 (basic identification) from object `first`.
std::vector<uint8_t> ReadDeviceIdRequest(uint8_t slave, uint8_t first_object);
// 17, which has no data.
std::vector<uint8_t> ReportServerIdRequest(uint8_t slave);

// The whole length of a reply to such a request from `slave` (function 43/14
// or 17, or an exception to either) once its first bytes say it; nullopt
// while they do not yet, or when they answer something else.
std::optional<size_t> IdentityReplyLength(uint8_t slave, uint8_t function,
                                          std::span<const uint8_t> received);

struct DeviceIdObjects {
  std::string vendor;   // object 0
  std::string product;  // object 1
  std::string version;  // object 2
  // The device has more objects: ask again from next_object.
  bool more = false;
  uint8_t next_object = 0;
};

// The objects of a whole, well-formed 43/14 reply from `slave` (CRC checked);
// nullopt for an exception or anything malformed. Objects other than 0-2
// are passed over.
std::optional<DeviceIdObjects> ParseDeviceIdReply(uint8_t slave, std::span<const uint8_t> reply);
// The data of a whole, well-formed report server id reply (server id, run
// indicator, additional data; the byte count's bytes); nullopt otherwise.
std::optional<std::vector<uint8_t>> ParseServerIdReply(uint8_t slave,
                                                       std::span<const uint8_t> reply);

// A device's text made safe for one line: control characters, a backslash
// and bytes above 0x7E as \xNN (a backslash as \\).
std::string OneLineText(std::string_view text);

}  // namespace qelmor
