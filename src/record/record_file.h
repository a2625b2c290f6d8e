// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing the exchange record to files: the text line exactly as shown, or a
// CSV row per exchange; one line appended and flushed at a time, so a crash
// loses at most the line being written; size-based rotation so a long loop
// cannot fill the disk. Used by the window's save and log and by qelmor-cli.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "record/exchange_record.h"

namespace qelmor {

enum class RecordFileFormat { kText, kCsv };

// "YYYY-MM-DDTHH:MM:SS.mmm+HH:MM", the entry's local time.
std::string IsoTime(const RecordEntry& entry);

// The command and the reply as the files hold them: the reply's last CR (the
// device's end of line) dropped, any other control character written as
// \xNN and a backslash doubled, as qelmor-cli prints a reply, so a row is
// one line whatever the device sent; "无回复/No reply" for an exchange that
// brought nothing back.
std::u16string FileCommand(const RecordEntry& entry);
std::u16string FileReply(const RecordEntry& entry);

// The record line as UTF-8, CR LF included, with the command and the reply
// as above; a note as recorded.
std::string TextLine(const RecordEntry& entry);

// "time,command,reply,value,value..." with CR LF, the command and the reply
// as above; fields holding a comma or a quote are quoted, quotes doubled.
std::string CsvRow(const RecordEntry& entry);
inline constexpr std::string_view kCsvHeader = "time,command,reply,values\r\n";

// Appends `field` to a CSV row, quoted when it holds a comma, a quote or a
// line break (quotes doubled).
void AppendCsvField(std::string& row, std::u16string_view field);

// One line of `format` for the entry.
std::string RecordFileLine(RecordFileFormat format, const RecordEntry& entry);

// A file name ending in ".csv" (any case) is written as CSV, any other as text.
RecordFileFormat FormatForName(std::string_view utf8_path);

// At most `files` files (the current one and `files` - 1 older ones, named
// FILE.1, FILE.2, ..., FILE.1 the newest) of about `max_bytes` each; a
// max_bytes of 0 never rotates.
struct Rotation {
  std::uint64_t max_bytes = 10ull * 1024 * 1024;
  int files = 5;
};

// Appends record lines to a file. Errors are texts ("" when all went well),
// naming the file and the system's reason. A line is written whole or not
// at all: a failed write (a full disk) cuts the file back to its last whole
// line, so the file never ends inside a row.
class RecordWriter {
 public:
  RecordWriter() = default;
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Opens the file for appending (creating it); a new or empty CSV file gets
  // the header row first. A file left ending inside a line (by another
  // program, or a crash) gets a line end first, so the next row starts on a
  // line of its own.
  std::string Open(const std::string& utf8_path, RecordFileFormat format, Rotation rotation = {});
  // Writes one entry's line and flushes it, rotating first when the line
  // would take the file over its size.
  std::string Append(const RecordEntry& entry);
  // Writes a line already made (TextLine / CsvRow).
  std::string AppendLine(std::string_view line);
  void Close();

  bool is_open() const { return file != nullptr; }
  const std::string& path() const { return file_path; }
  RecordFileFormat format() const { return file_format; }

 private:
  std::string OpenCurrent();
  std::string Rotate();
  // Writes `text` whole, or cuts the file back to `size` and gives the error.
  std::string WriteWhole(std::string_view text);

  std::FILE* file = nullptr;
  std::string file_path;
  RecordFileFormat file_format = RecordFileFormat::kText;
  Rotation rotation;
  std::uint64_t size = 0;
};

// Writes the whole record (entries newest first, as the record holds them)
// to a new file, oldest line first as a log is: text lines, or CSV rows under
// their header. "" or the error.
std::string WriteRecordFile(const std::string& utf8_path, RecordFileFormat format,
                            const std::vector<RecordEntry>& newest_first);

}  // namespace qelmor
