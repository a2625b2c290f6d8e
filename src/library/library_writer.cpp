// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/library_writer.h"

#include <optional>

#include "library/ansi_text.h"
#include "library/file_bytes.h"

namespace qelmor {
namespace {

void PutLE(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutInt32(std::vector<uint8_t>& out, int32_t value) {
  PutLE(out, static_cast<uint32_t>(value), 4);
}

// A length: a byte below 0xFF, else 0xFF and a 16-bit length below
// `limit16`, else 0xFFFF and a 32-bit length, else 0xFFFFFFFF and 64 bits.
void PutLength(std::vector<uint8_t>& out, uint64_t length, uint64_t limit16) {
  if (length < 0xFF) return PutLE(out, length, 1);
  PutLE(out, 0xFF, 1);
  if (length < limit16) return PutLE(out, length, 2);
  PutLE(out, 0xFFFF, 2);
  if (length < 0xFFFFFFFFu) return PutLE(out, length, 4);
  PutLE(out, 0xFFFFFFFFu, 4);
  PutLE(out, length, 8);
}

// In 8-bit text the 16-bit length 0xFFFE is the wide marker, so it stops below.
void PutNarrowLength(std::vector<uint8_t>& out, uint64_t length) {
  PutLength(out, length, 0xFFFE);
}

// Wide text: the marker 0xFF 0xFFFE, then its length in characters.
void PutWideLength(std::vector<uint8_t>& out, uint64_t length) {
  PutLE(out, 0xFF, 1);
  PutLE(out, 0xFFFE, 2);
  PutLength(out, length, 0xFFFF);
}

}  // namespace

void AppendArchiveString(std::vector<uint8_t>& out, std::u16string_view text, StringForm form) {
  if (text.empty()) return out.push_back(0x00);
  if (form == StringForm::Ansi) {
    if (std::optional<std::string> ansi = WideToAnsi(text)) {
      PutNarrowLength(out, ansi->size());
      out.insert(out.end(), ansi->begin(), ansi->end());
      return;
    }
  }
  PutWideLength(out, text.size());
  for (char16_t c : text) PutLE(out, c, 2);
}

std::vector<uint8_t> WriteLibrary(const LibraryFile& library, StringForm form) {
  std::vector<uint8_t> out;
  AppendArchiveString(out, library.header, form);
  PutInt32(out, static_cast<int32_t>(library.records.size()));
  for (const LibraryRecord& r : library.records) {
    for (const LibraryField& field : kLibraryFields) {
      if (field.number) {
        PutInt32(out, r.*field.number);
      } else {
        AppendArchiveString(out, r.*field.text, form);
      }
    }
  }
  return out;
}

bool WriteLibraryFile(const std::string& path, const LibraryFile& library, StringForm form,
                      std::string& error) {
  return WriteFileBytes(path, WriteLibrary(library, form), error);
}

}  // namespace qelmor
