// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole-file reads and writes of library files. Only regular files are
// taken: a directory or a FIFO named as a library gets an error at once
// instead of a huge allocation or an open that waits for a writer. Paths are
// UTF-8 on Windows, where they are opened by their wide form so that any
// folder name works whatever the ANSI code page; elsewhere they are the
// file system's bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qelmor {

// The file's bytes; empty with `error` set ("cannot open PATH: reason").
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, std::string& error);

// Replaces the file's content with `bytes`; false with `error` set.
bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

}  // namespace qelmor
