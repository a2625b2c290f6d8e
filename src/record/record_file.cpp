// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/record_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "codec/utf8.h"
#include "files/open_file.h"

namespace qelmor {

namespace {

std::filesystem::path PathOf(const std::string& utf8_path) {
  // The bytes go in as a u8string, so the path is read as UTF-8 whatever the system's narrow
  // encoding is.
  return std::filesystem::path(std::u8string(utf8_path.begin(), utf8_path.end()));
}

// Any file will do (a FIFO that a reader drains, a device): errno tells why not.
std::FILE* OpenAnyFile(const std::string& utf8_path, FileAccess access) {
  std::string reason;
  return OpenFile(utf8_path, access, FileKinds::kAny, reason);
}

std::string FileError(const std::string& utf8_path, int error) {
  return utf8_path + ": " + std::strerror(error);
}

}  // namespace

void AppendCsvField(std::string& row, std::u16string_view field) {
  const std::string text = ToUtf8(field);
  // Only a comma, a quote or a line break forces quoting. For example, a field holding say "hi",
  // ok is written as "say ""hi"", ok".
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

namespace {

std::u16string Escaped(std::u16string_view text) {
  std::u16string escaped;
  escaped.reserve(text.size());
  for (char16_t c : text) {
    // Doubling the backslash keeps a literal \x in the text distinct from an escape.
    if (c == u'\\') {
      escaped += u"\\\\";
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {  // C0, DEL, C1 (NEL breaks lines too)
      constexpr char16_t kDigits[] = u"0123456789abcdef";
      escaped += u"\\x";
      // Every escaped unit is below 0x100, so two lowercase hex digits cover it: a CR becomes
      // \x0d.
      escaped += kDigits[c >> 4];
      escaped += kDigits[c & 0xF];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// Whether the file's last byte ends a line (an empty file does).
bool EndsWithLineEnd(std::FILE* file, std::uint64_t size) {
  // A file whose end cannot be reached by a seek is also taken as whole, so no line end is added
  // to it.
  if (size == 0 || std::fseek(file, -1, SEEK_END) != 0) return true;
  // A file we may only write cannot be read: taken as whole.
  const int last = std::fgetc(file);
  // After the one-byte read, the position goes back to the end.
  std::fseek(file, 0, SEEK_END);
  return last == EOF || last == '\n';
}

}  // namespace

std::string IsoTime(const RecordEntry& entry) {
  // The line starts "YYYY-MM-DD HH:MM:SS ": the local time as recorded.
  std::string time = ToUtf8(std::u16string_view(entry.line).substr(0, 19));
  // Only a full 19-character stamp gets its T; a shorter line is used as it is.
  if (time.size() == 19) time[10] = 'T';
  // The double modulo keeps milliseconds in 0..999 for times before 1970 as well: -1500 % 1000 is
  // -500, and (-500 + 1000) % 1000 is 500.
  const auto ms = ((entry.unix_ms % 1000) + 1000) % 1000;
  // The sign is printed separately from the magnitude: -330 minutes gives -05:30.
  const int offset = entry.utc_offset_min < 0 ? -entry.utc_offset_min : entry.utc_offset_min;
  char tail[32];
  std::snprintf(tail, sizeof tail, ".%03d%c%02d:%02d", static_cast<int>(ms),
                entry.utc_offset_min < 0 ? '-' : '+', offset / 60, offset % 60);
  return time + tail;
}

std::u16string FileCommand(const RecordEntry& entry) {
  return Escaped(entry.is_note ? entry.note() : entry.command());
}

std::u16string FileReply(const RecordEntry& entry) {
  // The no-reply label is written without escaping.
  if (entry.no_reply) return std::u16string(kNoReply);
  std::u16string_view reply = entry.reply();
  // Only one trailing CR is dropped; any other CR is escaped.
  if (!reply.empty() && reply.back() == u'\r') reply.remove_suffix(1);
  return Escaped(reply);
}

std::string TextLine(const RecordEntry& entry) {
  // A note, or a line too short to hold the stamp, is written as recorded, with nothing appended.
  if (entry.is_note || entry.line.size() < kStampSize) return ToUtf8(entry.line);
  std::u16string line = entry.line.substr(0, kStampSize);
  line += kSendLabel;
  line += FileCommand(entry);
  // When has_reply is false, only the stamp and the command are written.
  if (entry.has_reply) {
    line += kReplyLabel;
    line += FileReply(entry);
  }
  line += u"\r\n";
  return ToUtf8(line);
}

std::string CsvRow(const RecordEntry& entry) {
  std::string row = IsoTime(entry);
  row += ',';
  // A note stands where a command would, so the row keeps its columns.
  AppendCsvField(row, FileCommand(entry));
  row += ',';
  // A note leaves the reply column empty.
  if (!entry.is_note) AppendCsvField(row, FileReply(entry));
  // Each value gets a column of its own, so rows can differ in width under the single values
  // header.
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

RecordFileFormat FormatForName(std::string_view utf8_path) {
  // A name shorter than ".csv" is text.
  if (utf8_path.size() < 4) return RecordFileFormat::kText;
  std::string tail(utf8_path.substr(utf8_path.size() - 4));
  // Only ASCII letters are lowered, so ".CSV" and ".Csv" both match.
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".csv" ? RecordFileFormat::kCsv : RecordFileFormat::kText;
}

RecordWriter::~RecordWriter() {
  Close();
}

std::string RecordWriter::Open(const std::string& utf8_path, RecordFileFormat format,
                               Rotation rotation_settings) {
  // A file already open is closed first, so Open also moves a writer to a new file.
  Close();
  file_path = utf8_path;
  file_format = format;
  rotation = rotation_settings;
  // A file count below 1 becomes 1; with that count, Rotate deletes the current file instead of
  // numbering it.
  if (rotation.files < 1) rotation.files = 1;
  return OpenCurrent();
}

std::string RecordWriter::OpenCurrent() {
  // Read as well, to see how an existing file ends; every write appends.
  file = OpenAnyFile(file_path, FileAccess::kReadAppend);
  // A file that allows appending but not reading is opened write-only. Its last byte then cannot
  // be read, and it counts as whole.
  if (file == nullptr && errno == EACCES) file = OpenAnyFile(file_path, FileAccess::kAppend);
  if (file == nullptr) return FileError(file_path, errno);
  // Unbuffered: a line that fails is not kept to be written later.
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::error_code error;
  const auto existing = std::filesystem::file_size(PathOf(file_path), error);
  // A size that cannot be read counts as 0, so a CSV file then gets the header.
  size = error ? 0 : existing;
  std::string_view first;
  // The header goes only into an empty CSV file; a non-empty file gets at most a line end.
  if (size == 0 && file_format == RecordFileFormat::kCsv) {
    first = kCsvHeader;
  } else if (!EndsWithLineEnd(file, size)) {
    first = "\r\n";
  }
  if (std::string failed = WriteWhole(first); !failed.empty()) {
    Close();
    return failed;
  }
  return {};
}

std::string RecordWriter::WriteWhole(std::string_view text) {
  if (text.empty()) return {};
  // errno is cleared, so a short write that sets no error is reported as EIO.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0) {
    // size grows only by text written whole, so it stays the length the file is cut back to after
    // a failed write.
    size += text.size();
    return {};
  }
  const int reason = errno == 0 ? EIO : errno;
  // The stream's error flag is cleared so that later writes can be tried.
  std::clearerr(file);
  std::string error = FileError(file_path, reason);
  if (!TruncateFile(file, size)) error += " (the file ends inside its last line)";
  return error;
}

std::string RecordWriter::Rotate() {
  // The current file is closed before any renaming; OpenCurrent then makes a fresh file at the
  // same path.
  std::fclose(file);
  file = nullptr;
  std::error_code error;
  const auto numbered = [&](int n) { return PathOf(file_path + "." + std::to_string(n)); };
  if (rotation.files == 1) {
    std::filesystem::remove(PathOf(file_path), error);
  } else {
    // With files 3: FILE.2 is removed, FILE.1 becomes FILE.2, and FILE becomes FILE.1. Moving from
    // the highest number down means no rename lands on a file still to be moved.
    std::filesystem::remove(numbered(rotation.files - 1), error);
    for (int n = rotation.files - 2; n >= 1; --n) {
      if (std::filesystem::exists(numbered(n), error)) {
        std::filesystem::rename(numbered(n), numbered(n + 1), error);
      }
    }
    std::filesystem::rename(PathOf(file_path), numbered(1), error);
    // Each call resets error, so only the result of renaming the current file is checked here.
    if (error) return file_path + ": " + error.message();
  }
  return OpenCurrent();
}

std::string RecordWriter::Append(const RecordEntry& entry) {
  return AppendLine(RecordFileLine(file_format, entry));
}

std::string RecordWriter::AppendLine(std::string_view line) {
  // After a failed Open or Rotate, the file is left closed and each append reports EBADF.
  if (file == nullptr) return file_path + ": " + std::strerror(EBADF);
  const std::uint64_t header = file_format == RecordFileFormat::kCsv ? kCsvHeader.size() : 0;
  // A file holding only the CSV header, or nothing, is never rotated, so a line longer than
  // max_bytes is still written. For example, with max_bytes 100, size 90 and a 20-byte line, the
  // file rotates first.
  if (rotation.max_bytes > 0 && size > header && size + line.size() > rotation.max_bytes) {
    if (std::string error = Rotate(); !error.empty()) return error;
  }
  return WriteWhole(line);
}

void RecordWriter::Close() {
  if (file != nullptr) std::fclose(file);
  file = nullptr;
}

std::string WriteRecordFile(const std::string& utf8_path, RecordFileFormat format,
                            const std::vector<RecordEntry>& newest_first) {
  // kReplace starts the file afresh instead of appending to it.
  std::FILE* file = OpenAnyFile(utf8_path, FileAccess::kReplace);
  if (file == nullptr) return FileError(utf8_path, errno);
  // Lines are gathered into large pieces: one write per line would be slow
  // on a network share.
  std::string chunk;
  bool ok = true;
  const auto put = [&](std::string_view text) {
    chunk += text;
    // Once ok is false, the && skips every later fwrite.
    if (chunk.size() >= (1u << 20)) {
      ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
      chunk.clear();
    }
  };
  errno = 0;
  if (format == RecordFileFormat::kCsv) put(kCsvHeader);
  // Reverse iteration writes the oldest entry first.
  for (auto it = newest_first.rbegin(); it != newest_first.rend(); ++it) {
    put(RecordFileLine(format, *it));
  }
  ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
  ok = ok && std::fflush(file) == 0;
  // errno is saved before fclose, which may change it. The file is closed even after a failed
  // write.
  const int saved = errno == 0 ? EIO : errno;
  ok = (std::fclose(file) == 0) && ok;
  if (!ok) return FileError(utf8_path, errno == 0 ? saved : errno);
  return {};
}

}  // namespace qelmor
