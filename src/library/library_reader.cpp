// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/library_reader.h"

#include <algorithm>
#include <vector>

#include "library/ansi_text.h"
#include "library/file_bytes.h"

namespace qelmor {
namespace {

// The smallest record: eight int32 fields and five empty strings.
constexpr size_t kMinRecordBytes = 8 * 4 + 5;

// A cursor over the bytes that reads little-endian integers and archive strings. The first failure
// sticks: every later read returns 0 or empty without moving, and the error keeps the field,
// record and offset of that first failure.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes(bytes) {}

  bool failed() const { return failed_; }
  const LibraryReadError& error() const { return error_; }
  // Never underflows, because Take advances pos only when enough bytes remain.
  size_t remaining() const { return bytes.size() - pos; }

  // Names the field that the next reads belong to, for the error report.
  void Begin(int record, const char* field) {
    record_ = record;
    field_ = field;
    // Errors report where the field starts, not the byte where reading ran out.
    field_start = pos;
  }

  int32_t Int32() {
    uint32_t v = 0;
    if (!Take(4, "the file ends inside this 32-bit integer")) return 0;
    // Little-endian: the byte at pos-4 is the lowest, so 01 00 00 00 gives 1 and FF FF FF FF gives
    // -1.
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[pos - 4 + i];
    return static_cast<int32_t>(v);
  }

  // The length scheme: a first byte below 0xFF is the narrow length itself, so 03 'a' 'b' 'c'
  // gives "abc". After 0xFF, a 16-bit 0xFFFE marks wide text, 0xFFFF is followed by a 32-bit
  // length, and any other 16-bit value is the narrow length.
  std::u16string String() {
    uint8_t b = U8();
    if (failed_) return {};
    uint64_t length = b;
    bool wide = false;
    if (b == 0xFF) {
      uint16_t w = U16();
      if (w == 0xFFFE) {
        wide = true;
        length = WideLength();
      } else if (w == 0xFFFF) {
        length = Long32Or64();
      } else {
        length = w;
      }
    }
    // A length whose own bytes ran out is never used.
    if (failed_) return {};
    return wide ? WideText(length) : NarrowText(length);
  }

  void Fail(const std::string& reason) {
    // Only the first failure is kept; later calls cannot overwrite its details.
    if (failed_) return;
    failed_ = true;
    error_ = {field_start, record_, field_, reason};
  }

 private:
  // The check happens before pos moves, so a failed Take leaves pos where it was.
  bool Take(size_t n, const char* reason) {
    if (failed_) return false;
    if (remaining() < n) {
      Fail(reason);
      return false;
    }
    pos += n;
    return true;
  }

  uint8_t U8() {
    if (!Take(1, "the file ends inside a string's length")) return 0;
    return bytes[pos - 1];
  }
  uint16_t U16() {
    if (!Take(2, "the file ends inside a string's length")) return 0;
    return static_cast<uint16_t>(bytes[pos - 2] | (bytes[pos - 1] << 8));
  }
  uint32_t U32() {
    if (!Take(4, "the file ends inside a string's length")) return 0;
    uint32_t v = 0;
    for (int i = 1; i <= 4; ++i) v = (v << 8) | bytes[pos - i];
    return v;
  }
  uint64_t U64() {
    if (!Take(8, "the file ends inside a string's length")) return 0;
    uint64_t v = 0;
    for (int i = 1; i <= 8; ++i) v = (v << 8) | bytes[pos - i];
    return v;
  }

  // A 32-bit length, or after 0xFFFFFFFF a 64-bit one of which only the low
  // 32 bits count.
  uint64_t Long32Or64() {
    uint32_t d = U32();
    if (failed_ || d != 0xFFFFFFFFu) return d;
    return U64() & 0xFFFFFFFFu;
  }

  // After the wide marker, the length again starts with one byte; 0xFF leads to 16 bits, and a
  // 16-bit 0xFFFF leads to 32 or 64 bits. Here 0xFFFE is an ordinary length.
  uint64_t WideLength() {
    uint8_t l = U8();
    if (failed_ || l != 0xFF) return l;
    uint16_t w = U16();
    if (failed_ || w != 0xFFFF) return w;
    return Long32Or64();
  }

  std::u16string NarrowText(uint64_t length) {
    // The check comes before any copy or conversion, so a huge stated length fails instead of
    // allocating.
    if (length > remaining()) {
      Fail("a string of " + std::to_string(length) + " bytes, but only " +
           std::to_string(remaining()) + " bytes remain");
      return {};
    }
    auto text = reinterpret_cast<const char*>(bytes.data() + pos);
    pos += length;
    return AnsiToWide(std::string_view(text, length));
  }

  std::u16string WideText(uint64_t length) {
    // Each character takes two bytes, so 5 remaining bytes admit at most 2 characters.
    if (length > remaining() / 2) {
      Fail("a wide string of " + std::to_string(length) + " characters (" +
           std::to_string(length * 2) + " bytes), but only " + std::to_string(remaining()) +
           " bytes remain");
      return {};
    }
    std::u16string text(length, u'\0');
    for (size_t i = 0; i < length; ++i) {
      // The code units are assembled as UTF-16LE whatever the host's byte order.
      text[i] = static_cast<char16_t>(bytes[pos + 2 * i] | (bytes[pos + 2 * i + 1] << 8));
    }
    pos += 2 * length;
    return text;
  }

  std::span<const uint8_t> bytes;
  size_t pos = 0;
  size_t field_start = 0;
  int record_ = 0;
  const char* field_ = "";
  bool failed_ = false;
  LibraryReadError error_;
};

// The library stays empty, so the result tests false and `error` is the part that counts.
LibraryReadResult Failure(const LibraryReadError& error) {
  LibraryReadResult result;
  result.error = error;
  return result;
}

}  // namespace

std::string LibraryReadError::Message() const {
  // Header and count errors carry record 0 and omit the record part, for example "header at byte
  // 0: ...".
  std::string where = record == 0 ? field : "record " + std::to_string(record) + ", " + field;
  return where + " at byte " + std::to_string(offset) + ": " + reason;
}

LibraryReadResult ReadLibrary(std::span<const uint8_t> bytes) {
  Reader in(bytes);
  LibraryFile library;

  in.Begin(0, "header");
  library.header = in.String();
  in.Begin(0, "record count");
  int32_t count = in.Int32();
  // A failed header is caught here too, because the failure carries through Int32 without reading.
  if (in.failed()) return Failure(in.error());
  if (count < 0) {
    in.Fail("negative record count " + std::to_string(count));
    return Failure(in.error());
  }
  // Reserve no more than the remaining bytes could hold.
  library.records.reserve(std::min<size_t>(count, in.remaining() / kMinRecordBytes));

  for (int32_t i = 1; i <= count; ++i) {
    LibraryRecord r;
    // Every field is read in kLibraryFields order through its member pointer, either the number or
    // the text.
    for (const LibraryField& field : kLibraryFields) {
      in.Begin(i, field.name);
      if (field.number) {
        r.*field.number = in.Int32();
      } else {
        r.*field.text = in.String();
      }
    }
    // Checked once per record after all 13 fields; reads after a failure do nothing, so the error
    // still names the first bad field.
    if (in.failed()) {
      LibraryReadError error = in.error();
      error.reason += " (the file promises " + std::to_string(count) + " records)";
      return Failure(error);
    }
    // A record joins the library only when it is complete.
    library.records.push_back(std::move(r));
  }

  LibraryReadResult result;
  result.library = std::move(library);
  return result;
}

LibraryReadResult ReadLibraryFile(const std::string& path) {
  std::string error;
  const std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(path, error);
  // Open and read failures become offset 0, record 0 and field "file", so Message gives "file at
  // byte 0: cannot open ...".
  if (!bytes) return Failure({0, 0, "file", error});
  return ReadLibrary(*bytes);
}

}  // namespace qelmor
