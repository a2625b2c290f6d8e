// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One record of a command library (.cfl) and a whole loaded library.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qelmor {

// The console a record is for, and the one the window shows; the values are
// the library file's protocol numbers.
enum class ConsoleProtocol : int32_t { kCharacter = 1, kModbus = 2 };

// The 13 fields in file order. Fields start_address..radix matter only for
// Modbus records; character records carry them with any value.
struct LibraryRecord {
  int32_t id = 0;        // 1-based position in the file
  int32_t protocol = 0;  // 1 character protocol, 2 Modbus
  int32_t level = 0;     // tree level 1, 2 or 3
  int32_t parent = 0;    // 1-based position of the parent record (levels 2 and 3)
  std::u16string label;
  std::u16string command;   // character command template with "**", "*E", "*C"
  int32_t dialog_kind = 0;  // 0 none, 1 address and baud rate, 2 value, 3 option list
  int32_t start_address = 0;
  int32_t function_code = 0;
  int32_t quantity = 0;
  std::u16string value;
  std::u16string radix;   // "10进制" or "16进制"
  std::u16string params;  // "(label)", "[value]", "{options}", data-type and reply-format digits

  bool operator==(const LibraryRecord&) const = default;
};

// One field of a record: its name (in read errors and in the JSON form of
// `qelmor-cli library`) and where it lives; exactly one member pointer is set.
struct LibraryField {
  const char* name;
  int32_t LibraryRecord::*number;
  std::u16string LibraryRecord::*text;
};

// The 13 fields in file order: the reader, the writer and the JSON form all
// walk this list.
inline constexpr std::array<LibraryField, 13> kLibraryFields{{
    {"id", &LibraryRecord::id, nullptr},
    {"protocol", &LibraryRecord::protocol, nullptr},
    {"level", &LibraryRecord::level, nullptr},
    {"parent", &LibraryRecord::parent, nullptr},
    {"label", nullptr, &LibraryRecord::label},
    {"command", nullptr, &LibraryRecord::command},
    {"dialog_kind", &LibraryRecord::dialog_kind, nullptr},
    {"start_address", &LibraryRecord::start_address, nullptr},
    {"function_code", &LibraryRecord::function_code, nullptr},
    {"quantity", &LibraryRecord::quantity, nullptr},
    {"value", nullptr, &LibraryRecord::value},
    {"radix", nullptr, &LibraryRecord::radix},
    {"params", nullptr, &LibraryRecord::params},
}};

struct LibraryFile {
  std::u16string header;
  std::vector<LibraryRecord> records;  // in file order

  bool operator==(const LibraryFile&) const = default;
};

}  // namespace qelmor
