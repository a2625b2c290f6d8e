// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a command library (.cfl) from untrusted bytes: every length is
// checked against what remains before anything is allocated, and a file that
// cannot be read to its last record yields an error, never a partial library.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "library/library_record.h"

namespace qelmor {

struct LibraryReadError {
  size_t offset = 0;   // byte offset where the faulty field starts
  int record = 0;      // 1-based record number, 0 for the header and the count
  std::string field;   // "header", "record count", "label", ...
  std::string reason;  // what is wrong

  // One line of English naming the field, the record and the offset.
  std::string Message() const;
};

struct LibraryReadResult {
  std::optional<LibraryFile> library;  // set on success
  LibraryReadError error;              // meaningful when `library` is empty

  explicit operator bool() const { return library.has_value(); }
};

LibraryReadResult ReadLibrary(std::span<const uint8_t> bytes);

// Reads the whole file first; a file that cannot be opened is an error too.
LibraryReadResult ReadLibraryFile(const std::string& path);

}  // namespace qelmor
