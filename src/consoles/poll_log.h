// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a poll's cycle gives the log: a line for the terminal and a CSV row.
// The CSV has one column for every row of every poll, so a file holds the
// whole workspace in fixed columns; a poll's row fills its own and leaves
// the others empty.

#include <string>
#include <vector>

#include "consoles/poll.h"
#include "consoles/poll_scheduler.h"

namespace qelmor {

// "Boiler<TAB>Temperature=23.5 °C<TAB>Energy=65538": the poll's name (or
// "poll N" by its place), then each row as name=value (a row without a name
// by its address, ShownAddress with `one_based`); a poll without rows shows
// each of its registers as uint16, or each bit, named by its address. Instead of values, what went
// wrong ("无回复/No reply", the exception named). A late cycle ends with
// "<TAB>late N ms".
std::u16string PollCycleLine(const Poll& poll, size_t index, const PollStatus& status,
                             bool one_based = false);

// "time,poll,status,Boiler/Temperature,...", CR LF at the end; rows named as
// on the line.
std::string PollCsvHeader(const std::vector<Poll>& polls, bool one_based = false);
// time (as given), the poll's name, its outcome, then its values in its own
// columns; CR LF at the end.
std::string PollCsvRow(const std::string& time, const std::vector<Poll>& polls, size_t poll,
                       const PollStatus& status);

class RecordWriter;
// Opens the CSV log at `path` (UTF-8) for appending, never rotated (a new
// file would lack the header); a new or empty file gets the header first.
// Empty, or why it could not.
std::string OpenPollCsv(RecordWriter& csv, const std::string& path, const std::vector<Poll>& polls,
                        bool one_based);

}  // namespace qelmor
