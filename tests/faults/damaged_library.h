// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A valid command library built field by field, so that tests know where
// each string and the record count sit, and the damaged copies made from it:
// cut at every byte, each string's length set past the end of the file, to
// 0xFFFFFFFF and to 2^64 - 1, and impossible record counts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qelmor::testing {

// How many bytes carry a string's length after its escapes: the four prefix
// forms of the archive format, in both text kinds.
enum class Form { Byte, Word, Dword, Qword };

struct StringField {
  size_t start;       // where its prefix begins
  size_t text_start;  // where its characters begin
  bool wide;
  Form form;
  uint64_t length;
  int record;  // 1-based, 0 for the header
};

struct LibraryBytes {
  std::vector<uint8_t> bytes;
  std::vector<StringField> strings;
  size_t count_offset = 0;
  int record = 0;  // the record whose fields are being added

  void Int32(int32_t value);
  // Narrow text is taken as bytes; wide text as UTF-16LE code units.
  void String(const std::u16string& text, bool wide, Form form);
};

// Three records (two character, one Modbus) whose sixteen strings use every
// prefix form in both text kinds, with 8-bit GBK and wide Chinese among them.
LibraryBytes ValidLibrary();

struct Damage {
  enum class Kind { Cut, Length, Count };
  Kind kind;
  std::string what;
  std::vector<uint8_t> bytes;
  // Where the reader must report the fault: exactly there, or (for a cut) at
  // or before it.
  size_t fault_at;
  int record = 0;  // for a count: the record the reader must name
};

std::vector<Damage> DamagedCopies(const LibraryBytes& valid);

}  // namespace qelmor::testing
