// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a command library (.cfl) in the format the reader takes. The program
// itself never writes libraries; tests and the authoring command do.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/library_record.h"

namespace qelmor {

enum class StringForm {
  Wide,  // UTF-16LE after the wide-text marker
  Ansi,  // 8-bit GBK where the text has a GBK form, else wide
};

// Appends one archive string with the shortest length prefix for its length.
// An empty string is the single byte 0x00 in either form.
void AppendArchiveString(std::vector<uint8_t>& out, std::u16string_view text, StringForm form);

std::vector<uint8_t> WriteLibrary(const LibraryFile& library, StringForm form = StringForm::Wide);

// Writes the bytes to `path`; false with `error` set when that fails.
bool WriteLibraryFile(const std::string& path, const LibraryFile& library, StringForm form,
                      std::string& error);

}  // namespace qelmor
