// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/record_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "codec/utf8.h"

namespace qelmor {

namespace {

std::filesystem::path PathOf(const std::string& utf8_path) {
  return std::filesystem::path(std::u8string(utf8_path.begin(), utf8_path.end()));
}

// On Windows the name and mode go to _wfopen as UTF-16; elsewhere fopen gets the UTF-8 bytes as
// they are.
std::FILE* OpenFile(const std::string& utf8_path, const char* mode) {
#ifdef _WIN32
  const std::u16string wide = FromUtf8(utf8_path);
  const std::u16string wide_mode = FromUtf8(mode);
  return _wfopen(reinterpret_cast<const wchar_t*>(wide.c_str()),
                 reinterpret_cast<const wchar_t*>(wide_mode.c_str()));
#else
  return std::fopen(utf8_path.c_str(), mode);
#endif
}

std::string FileError(const std::string& utf8_path, int error) {
  return utf8_path + ": " + std::strerror(error);
}

// Quotes a field only when it holds a comma, quote, CR or LF, doubling each quote inside: ab stays
// ab, a,b becomes "a,b", x"y becomes "x""y".
void AppendCsvField(std::string& row, std::u16string_view field) {
  const std::string text = ToUtf8(field);
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    row += text;
    return;
  }
  row += '"';
  for (char c : text) {
    if (c == '"') row += '"';
    row += c;
  }
  row += '"';
}

// Writes all of `text` and flushes it; false with errno set on failure.
bool WriteAll(std::FILE* file, std::string_view text) {
  // errno is cleared first, so a failed write or flush that sets none reports EIO rather than an
  // older error.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0) {
    if (errno == 0) errno = EIO;
    return false;
  }
  return true;
}

}  // namespace

// Keeps the line's first 19 characters with 'T' for the space, then adds milliseconds and offset:
// 42 ms at offset 480 gives .042+08:00.
std::string IsoTime(const RecordEntry& entry) {
  // The line starts "YYYY-MM-DD HH:MM:SS ": the local time as recorded.
  std::string time = ToUtf8(std::u16string_view(entry.line).substr(0, 19));
  if (time.size() == 19) time[10] = 'T';
  // Kept in 0..999 for a negative unix_ms: -1 gives 999.
  const auto ms = ((entry.unix_ms % 1000) + 1000) % 1000;
  const int offset = entry.utc_offset_min < 0 ? -entry.utc_offset_min : entry.utc_offset_min;
  char tail[32];
  std::snprintf(tail, sizeof tail, ".%03d%c%02d:%02d", static_cast<int>(ms),
                entry.utc_offset_min < 0 ? '-' : '+', offset / 60, offset % 60);
  return time + tail;
}

std::string TextLine(const RecordEntry& entry) {
  return ToUtf8(entry.line);
}

std::string CsvRow(const RecordEntry& entry) {
  std::string row = IsoTime(entry);
  row += ',';
  // A note stands where a command would, so the row keeps its columns.
  AppendCsvField(row, entry.is_note ? entry.note() : entry.command());
  row += ',';
  AppendCsvField(row, entry.reply());
  for (std::u16string_view value : ReplyValues(entry.values, entry.reply())) {
    row += ',';
    AppendCsvField(row, value);
  }
  row += "\r\n";
  return row;
}

std::string RecordFileLine(RecordFileFormat format, const RecordEntry& entry) {
  return format == RecordFileFormat::kCsv ? CsvRow(entry) : TextLine(entry);
}

// Compares the last four bytes with ASCII letters lowered: LOG.CSV is CSV; a name under four bytes
// is text.
RecordFileFormat FormatForName(std::string_view utf8_path) {
  if (utf8_path.size() < 4) return RecordFileFormat::kText;
  std::string tail(utf8_path.substr(utf8_path.size() - 4));
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".csv" ? RecordFileFormat::kCsv : RecordFileFormat::kText;
}

RecordWriter::~RecordWriter() {
  Close();
}

std::string RecordWriter::Open(const std::string& utf8_path, RecordFileFormat format,
                               Rotation rotation_settings) {
  Close();
  file_path = utf8_path;
  file_format = format;
  rotation = rotation_settings;
  // Fewer than one file counts as one: rotation then deletes the file and starts it again.
  if (rotation.files < 1) rotation.files = 1;
  return OpenCurrent();
}

std::string RecordWriter::OpenCurrent() {
  file = OpenFile(file_path, "ab");
  if (file == nullptr) return FileError(file_path, errno);
  std::error_code error;
  // Size comes from the disk; when it cannot be read it counts as 0, and a CSV file gets the
  // header written again.
  const auto existing = std::filesystem::file_size(PathOf(file_path), error);
  size = error ? 0 : existing;
  if (size == 0 && file_format == RecordFileFormat::kCsv) {
    if (!WriteAll(file, kCsvHeader)) {
      const int saved = errno;
      Close();
      return FileError(file_path, saved);
    }
    size = kCsvHeader.size();
  }
  return {};
}

// Shifts the numbered files up: with files = 3, path.2 goes, path.1 becomes path.2, path becomes
// path.1, and a new path opens, keeping three files.
std::string RecordWriter::Rotate() {
  std::fclose(file);
  file = nullptr;
  std::error_code error;
  const auto numbered = [&](int n) { return PathOf(file_path + "." + std::to_string(n)); };
  if (rotation.files == 1) {
    std::filesystem::remove(PathOf(file_path), error);
  } else {
    std::filesystem::remove(numbered(rotation.files - 1), error);
    for (int n = rotation.files - 2; n >= 1; --n) {
      if (std::filesystem::exists(numbered(n), error)) {
        std::filesystem::rename(numbered(n), numbered(n + 1), error);
      }
    }
    std::filesystem::rename(PathOf(file_path), numbered(1), error);
    // Missing older files are no error; a failed rename of the current file returns with no file
    // open, and later appends report EBADF.
    if (error) return file_path + ": " + error.message();
  }
  return OpenCurrent();
}

std::string RecordWriter::Append(const RecordEntry& entry) {
  return AppendLine(RecordFileLine(file_format, entry));
}

std::string RecordWriter::AppendLine(std::string_view line) {
  if (file == nullptr) return file_path + ": " + std::strerror(EBADF);
  const std::uint64_t header = file_format == RecordFileFormat::kCsv ? kCsvHeader.size() : 0;
  if (rotation.max_bytes > 0 && size > header && size + line.size() > rotation.max_bytes) {
    if (std::string error = Rotate(); !error.empty()) return error;
  }
  if (!WriteAll(file, line)) return FileError(file_path, errno);
  size += line.size();
  return {};
}

void RecordWriter::Close() {
  // file is reset, so a second Close, or the destructor after Close, does nothing.
  if (file != nullptr) std::fclose(file);
  file = nullptr;
}

std::string WriteRecordFile(const std::string& utf8_path, RecordFileFormat format,
                            const std::vector<RecordEntry>& newest_first) {
  std::FILE* file = OpenFile(utf8_path, "wb");
  if (file == nullptr) return FileError(utf8_path, errno);
  // Lines are gathered into large pieces: one write per line would be slow
  // on a network share.
  std::string chunk;
  bool ok = true;
  // Writes once the chunk reaches 1 MiB; after a failed write, ok stays false and later writes are
  // skipped.
  const auto put = [&](std::string_view text) {
    chunk += text;
    if (chunk.size() >= (1u << 20)) {
      ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
      chunk.clear();
    }
  };
  errno = 0;
  if (format == RecordFileFormat::kCsv) {
    put(kCsvHeader);
    // CSV rows run oldest first under the header; text keeps the newest-first order.
    for (auto it = newest_first.rbegin(); it != newest_first.rend(); ++it) put(CsvRow(*it));
  } else {
    for (const RecordEntry& entry : newest_first) put(TextLine(entry));
  }
  ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
  ok = ok && std::fflush(file) == 0;
  // Saved before fclose, which may set errno itself; EIO when nothing set it. The message takes
  // fclose's errno if set.
  const int saved = errno == 0 ? EIO : errno;
  ok = (std::fclose(file) == 0) && ok;
  if (!ok) return FileError(utf8_path, errno == 0 ? saved : errno);
  return {};
}

}  // namespace qelmor
