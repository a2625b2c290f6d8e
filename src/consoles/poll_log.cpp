// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/poll_log.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "codec/register_value.h"
#include "codec/utf8.h"
#include "record/record_file.h"

namespace qelmor {
namespace {

std::u16string RowName(const Poll& poll, const PollRow& row, bool one_based) {
  // A named row keeps its name; otherwise its address, as shown under the numbering in use.
  if (!row.name.empty()) return row.name;
  return ShownAddressText(poll.function, row.address, one_based);
}

std::u16string PollName(const Poll& poll, size_t index) {
  // An unnamed poll is called by its place in the list: index 2 gives "poll 2".
  return poll.name.empty() ? u"poll " + FromUtf8(std::to_string(index)) : poll.name;
}

// A poll without rows shows each of its registers (uint16) or bits.
std::vector<PollRow> ShownRows(const Poll& poll) {
  if (!poll.rows.empty()) return poll.rows;
  // A negative quantity gives no rows; otherwise one row for each register or bit, at consecutive
  // addresses from `start`.
  std::vector<PollRow> rows(static_cast<size_t>(std::max(poll.quantity, 0)));
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].address = poll.start + static_cast<int>(i);
    rows[i].format.type = ReadsBits(poll) ? ValueType::kBit : ValueType::kUInt16;
  }
  return rows;
}

}  // namespace

std::u16string PollCycleLine(const Poll& poll, size_t index, const PollStatus& status,
                             bool one_based) {
  std::u16string line = PollName(poll, index);
  // A failed cycle shows its outcome in place of values; the lateness is added either way.
  if (status.last != PollOutcome::kGood) {
    line += u'\t';
    line += PollOutcomeText(status.last, status.last_check);
  } else {
    for (const PollRow& row : ShownRows(poll)) {
      line += u'\t';
      line += RowName(poll, row, one_based) + u"=" + RowValueText(poll, row, status.values).value;
    }
  }
  if (status.late) line += u"\tlate " + FromUtf8(std::to_string(status.lag.count())) + u" ms";
  return line;
}

std::string PollCsvHeader(const std::vector<Poll>& polls, bool one_based) {
  std::string header = "time,poll,status";
  for (size_t i = 0; i < polls.size(); ++i) {
    // Columns follow every shown row of every poll in list order; PollCsvRow walks the same order,
    // so its fields line up with these names.
    for (const PollRow& row : ShownRows(polls[i])) {
      header += ',';
      AppendCsvField(header, PollName(polls[i], i) + u"/" + RowName(polls[i], row, one_based));
    }
  }
  return header + "\r\n";
}

std::string PollCsvRow(const std::string& time, const std::vector<Poll>& polls, size_t poll,
                       const PollStatus& status) {
  std::string row = time + ",";
  AppendCsvField(row, PollName(polls[poll], poll));
  row += ',';
  AppendCsvField(row, PollOutcomeText(status.last, status.last_check));
  // Each column gets its comma, so the field count matches the header; only the cycling poll's
  // columns hold values, and only after a good reply.
  for (size_t i = 0; i < polls.size(); ++i) {
    for (const PollRow& value_row : ShownRows(polls[i])) {
      row += ',';
      if (i == poll && status.last == PollOutcome::kGood) {
        AppendCsvField(row, RowValueText(polls[i], value_row, status.values).value);
      }
    }
  }
  return row + "\r\n";
}

std::string OpenPollCsv(RecordWriter& csv, const std::string& path, const std::vector<Poll>& polls,
                        bool one_based) {
  std::error_code ignored;
  // Reads the path's bytes as UTF-8.
  const std::filesystem::path file(reinterpret_cast<const char8_t*>(path.c_str()));
  // Freshness is decided before Open, which may create the file. Errors are ignored: a file whose
  // existence cannot be checked counts as fresh, while a failed file_size returns -1, which counts
  // as not fresh.
  const bool fresh =
      !std::filesystem::exists(file, ignored) || std::filesystem::file_size(file, ignored) == 0;
  std::string error = csv.Open(path, RecordFileFormat::kText, Rotation{0, 1});
  // The header is written only into a file that opened.
  if (error.empty() && fresh) error = csv.AppendLine(PollCsvHeader(polls, one_based));
  return error;
}

}  // namespace qelmor
