// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/record_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "codec/modbus_frame.h"
#include "codec/utf8.h"
#include "consoles/character_console.h"
#include "consoles/modbus_console.h"
#include "fake_line.h"

namespace qelmor {
namespace {

namespace fs = std::filesystem;
using testing::FakeLine;
using testing::FixedTime;
using testing::OpenFakePort;

// A small RFC 4180 reader: rows of fields, quoted fields may hold commas,
// doubled quotes, CR and LF.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  // Starts with one empty row so that the first field has a row to go into.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false, was_quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Inside quotes, a doubled quote is one literal quote and a single quote ends the quoted part.
    // Anything else, CR and LF included, is kept.
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && field.empty() && !was_quoted) {
      quoted = was_quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
      was_quoted = false;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      rows.back().push_back(field);
      field.clear();
      was_quoted = false;
      rows.emplace_back();
      ++i;
    } else {
      field += c;
    }
  }
  // A field not followed by a comma or CRLF is never pushed. A final row without CRLF therefore
  // loses its last field, and a row with no fields pushed is dropped here.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

std::string ReadFile(const fs::path& path) {
  // Binary mode keeps CR LF bytes as written, so the CRLF checks see the file's real bytes.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class RecordFileTest : public ::testing::Test {
 protected:
  // The random seed and test name give each test its own folder; SetUp clears it in case an
  // earlier run left it behind.
  fs::path folder =
      fs::temp_directory_path() /
      ("qelmor_record_file_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  // UTF-8, as the writer takes paths (also where the system's 8-bit code page is not).
  std::string PathOf(const std::string& name) const {
    // Building through u8string keeps non-ASCII names as UTF-8 rather than the narrow code page;
    // the bytes are then copied into a std::string.
    const std::u8string path =
        (folder / fs::path(std::u8string(name.begin(), name.end()))).u8string();
    return std::string(path.begin(), path.end());
  }
};

TEST(CsvRow, TimeFieldsQuotingAndValues) {
  // The command holds a comma and quotes and the reply holds a CR, so both must be quoted, with
  // inner quotes doubled.
  RecordEntry entry =
      MakeRecordEntry(FixedTime(), u"#01,\"x\"", u">+01.234-05.678\r", ValueKind::kSignedNumbers);
  entry.unix_ms += 42;
  // Adding 42 to unix_ms shows as .042, and -330 minutes is written as -05:30.
  entry.utc_offset_min = -330;
  EXPECT_EQ(CsvRow(entry),
            "2023-09-14T08:05:09.042-05:30,\"#01,\"\"x\"\"\",\">+01.234-05.678\r\",+01.234,-05.678"
            "\r\n");
  entry.utc_offset_min = 60;
  EXPECT_EQ(IsoTime(entry), "2023-09-14T08:05:09.042+01:00");
  EXPECT_EQ(TextLine(entry), ToUtf8(entry.line));
}

TEST(FormatForName, CsvByItsExtension) {
  // The extension match ignores case; a bare name csv without a dot is text.
  EXPECT_EQ(FormatForName("a/log.CSV"), RecordFileFormat::kCsv);
  EXPECT_EQ(FormatForName("log.csv"), RecordFileFormat::kCsv);
  EXPECT_EQ(FormatForName("log.txt"), RecordFileFormat::kText);
  EXPECT_EQ(FormatForName("csv"), RecordFileFormat::kText);
}

// A Modbus loop in several formats and a character loop, saved as CSV,
// read back: every row holds the exchange's time, command, reply and values.
TEST_F(RecordFileTest, CsvOfARecordedLoopReadsBackToTheSameValues) {
  auto line = std::make_shared<FakeLine>();
  auto port = OpenFakePort(line);
  ModbusConsole modbus(*port, FixedTime);
  int step = 0;
  // Each answer is a function 3 reply carrying 4 bytes: a count rising with each call, then FF F6.
  // The array holds 9 bytes so AppendCrc can add two CRC bytes after the 7 data bytes.
  line->answer = [&](const std::string&) {
    ++step;
    uint8_t frame[9] = {0x01, 0x03, 0x04, 0x00, static_cast<uint8_t>(step), 0xff, 0xf6};
    AppendCrc(frame, 7);
    return std::string(reinterpret_cast<const char*>(frame), sizeof frame);
  };
  // Eleven exchanges, one per format index, including -1 and a second 2. The second one sent uses
  // format 1.
  for (int format : {0, 1, 2, 3, 4, 5, 6, 7, 8, -1, 2}) {
    ASSERT_EQ(modbus.Send(u"01 03 00 00 00 02 c4 0b ", format).result, 1);
  }
  auto char_line = std::make_shared<FakeLine>();
  auto char_port = OpenFakePort(char_line);
  CharacterConsole character(*char_port, FixedTime);
  // Three signed numbers in one reply, so this entry has three values.
  char_line->answer = [](const std::string&) { return std::string(">+01.234-05.678,+00.000\r"); };
  ASSERT_EQ(character.Send(u"#01").result, 1);

  for (const Console* console :
       {static_cast<const Console*>(&modbus), static_cast<const Console*>(&character)}) {
    const ExchangeRecord& record = console->record();
    std::vector<RecordEntry> entries;
    for (size_t i = 0; i < record.size(); ++i) entries.push_back(record.entry(i));
    const std::string path = PathOf("record.csv");
    // An empty string means success; errors come back as text.
    ASSERT_EQ(WriteRecordFile(path, RecordFileFormat::kCsv, entries), "");
    const auto rows = ReadCsv(ReadFile(path));
    // One header row plus one row per entry.
    ASSERT_EQ(rows.size(), record.size() + 1);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"time", "command", "reply", "values"}));
    for (size_t r = 1; r < rows.size(); ++r) {
      // The record is indexed newest first, so file row r holds entry size - r.
      const RecordEntry& entry = record.entry(record.size() - r);  // oldest row first
      ASSERT_GE(rows[r].size(), 3u);
      EXPECT_EQ(rows[r][0], IsoTime(entry));
      EXPECT_EQ(FromUtf8(rows[r][1]), entry.command());
      EXPECT_EQ(FromUtf8(rows[r][2]), entry.reply());
      std::vector<std::u16string> values;
      for (size_t k = 3; k < rows[r].size(); ++k) values.push_back(FromUtf8(rows[r][k]));
      std::vector<std::u16string> expected;
      for (auto v : ReplyValues(entry.values, entry.reply())) expected.emplace_back(v);
      EXPECT_EQ(values, expected) << r;
    }
  }
  // Spot checks of what the columns hold.
  const RecordEntry& hex = modbus.record().entry(modbus.record().size() - 2);
  // Entry size()-2 is the second exchange sent, with format 1; its second value shows as FFF6.
  EXPECT_EQ(ReplyValues(hex.values, hex.reply()).at(1), u"FFF6");
  // entry(0) is the only character exchange, with three values.
  const RecordEntry& chars = character.record().entry(0);
  EXPECT_EQ(ReplyValues(chars.values, chars.reply()).size(), 3u);
}

TEST_F(RecordFileTest, SavedTextIsTheRecordAsShownInUtf8) {
  ExchangeRecord record;
  record.Add(FixedTime(), u"$01M", u"!01ADAM\r");
  record.Add(FixedTime(), u"#01", u">+1.0\r");
  std::vector<RecordEntry> entries{record.entry(0), record.entry(1)};
  const std::string path = PathOf("记录.txt");
  ASSERT_EQ(WriteRecordFile(path, RecordFileFormat::kText, entries), "");
  // The file is opened by its UTF-8 name, and its bytes must equal the record's Text() in UTF-8.
  EXPECT_EQ(ReadFile(fs::path(std::u8string(path.begin(), path.end()))), ToUtf8(record.Text()));
}

TEST_F(RecordFileTest, UnwritablePlacesAreErrorsNamingTheFile) {
  // The folder does not exist, so the write fails and the error text must contain the path.
  const std::string missing = PathOf("no/such/folder/log.txt");
  const std::string error = WriteRecordFile(missing, RecordFileFormat::kText, {});
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  RecordWriter writer;
  EXPECT_NE(writer.Open(missing, RecordFileFormat::kCsv), "");
  // A failed Open leaves the writer closed, and Append on it still returns an error instead of an
  // empty string.
  EXPECT_FALSE(writer.is_open());
  EXPECT_NE(writer.Append(MakeRecordEntry(FixedTime(), u"a", u"b", ValueKind::kNone)), "");
#ifndef _WIN32
  // A full device: the flush of each line fails and says so.
  if (fs::exists("/dev/full")) {
    // /dev/full opens normally but every write to it fails with no space left.
    ASSERT_EQ(writer.Open("/dev/full", RecordFileFormat::kText, {0, 1}), "");
    EXPECT_NE(writer.Append(MakeRecordEntry(FixedTime(), u"a", u"b", ValueKind::kNone)), "");
    EXPECT_NE(WriteRecordFile("/dev/full", RecordFileFormat::kText,
                              {MakeRecordEntry(FixedTime(), u"a", u"b", ValueKind::kNone)}),
              "");
  }
#endif
}

TEST_F(RecordFileTest, RotationKeepsThePromisedFilesAndEveryLine) {
  for (const RecordFileFormat format : {RecordFileFormat::kText, RecordFileFormat::kCsv}) {
    for (const int files : {1, 3, 5}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
      const std::string path = PathOf("loop.log");
      RecordWriter writer;
      // The checks below show what {1000, files} means. Each file stays at or under 1000 bytes,
      // and exactly files of them remain: path plus path.1 up to path.(files-1).
      ASSERT_EQ(writer.Open(path, format, {1000, files}), "");
      std::vector<std::string> written;
      for (int n = 0; n < 400; ++n) {
        const RecordEntry entry = MakeRecordEntry(
            FixedTime(), u"#01", FromUtf8(">+" + std::to_string(n)), ValueKind::kSignedNumbers);
        // RecordFileLine gives the exact bytes each entry should take, used to rebuild the
        // expected tail.
        written.push_back(RecordFileLine(format, entry));
        ASSERT_EQ(writer.Append(entry), "");
      }
      writer.Close();
      size_t count = 0;
      for (const auto& item : fs::directory_iterator(folder)) {
        ++count;
        EXPECT_LE(fs::file_size(item.path()), 1000u) << item.path();
      }
      EXPECT_EQ(count, static_cast<size_t>(files));
      // Oldest file first, the files hold the newest lines in order.
      std::string all;
      // The highest number is the oldest file. Each CSV file starts with its own header, which is
      // removed before joining.
      for (int n = files - 1; n >= 1; --n) {
        std::string text = ReadFile(path + "." + std::to_string(n));
        if (format == RecordFileFormat::kCsv) {
          ASSERT_EQ(text.rfind(kCsvHeader, 0), 0u);
          text.erase(0, kCsvHeader.size());
        }
        all += text;
      }
      std::string current = ReadFile(path);
      if (format == RecordFileFormat::kCsv) current.erase(0, kCsvHeader.size());
      all += current;
      std::string expected;
      // Lines in rotated-out files are gone, so only the newest lines are expected. They are
      // prepended from the newest back until they cover the joined length.
      for (auto it = written.rbegin(); it != written.rend() && expected.size() < all.size(); ++it) {
        expected.insert(0, *it);
      }
      EXPECT_EQ(all, expected) << files;
      EXPECT_GT(all.size(), 0u);
    }
  }
}

TEST_F(RecordFileTest, AppendingContinuesAnExistingLogWithoutASecondHeader) {
  const std::string path = PathOf("loop.csv");
  const RecordEntry entry = MakeRecordEntry(FixedTime(), u"#01", u">+1", ValueKind::kSignedNumbers);
  // Each run opens the same path again; the second run meets a file already holding a header and
  // one row.
  for (int run = 0; run < 2; ++run) {
    RecordWriter writer;
    ASSERT_EQ(writer.Open(path, RecordFileFormat::kCsv), "");
    ASSERT_EQ(writer.Append(entry), "");
  }
  // Exactly one header, followed by both runs' rows.
  EXPECT_EQ(ReadFile(path), std::string(kCsvHeader) + CsvRow(entry) + CsvRow(entry));
}

#ifndef _WIN32
// A process killed in the middle of a loop leaves every line it finished.
TEST_F(RecordFileTest, ALogSurvivesAKillWithEveryCompletedLine) {
  const std::string path = PathOf("killed.csv");
  // The child writes rows without end and stops only at SIGKILL. Exit codes 2 and 3 mark an Open
  // or Append failure, which would then fail WIFSIGNALED.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    RecordWriter writer;
    // 200000 bytes per file and 3 files, so a rotation to path.1 comes after some thousands of
    // rows.
    if (!writer.Open(path, RecordFileFormat::kCsv, {200000, 3}).empty()) _exit(2);
    for (int n = 0;; ++n) {
      const RecordEntry entry =
          MakeRecordEntry(FixedTime(), u"#01", FromUtf8(">+" + std::to_string(n) + "-1.5"),
                          ValueKind::kSignedNumbers);
      if (!writer.Append(entry).empty()) _exit(3);
    }
  }
  // Let it write for a while, rotating at least once, then kill it.
  for (int waited = 0; waited < 20000 && !fs::exists(path + ".1"); waited += 10) {
    // The wait ends at the first rotation or after 20000 ms in 10 ms steps.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The extra 50 ms lets the child write more rows after the rotation.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  int previous = -1;
  size_t lines = 0;
  // Files are read oldest to newest, so the numbers n must continue across files.
  for (const std::string& name : {path + ".2", path + ".1", path}) {
    if (!fs::exists(name)) continue;
    const auto rows = ReadCsv(ReadFile(name));
    const std::string text = ReadFile(name);
    ASSERT_FALSE(text.empty());
    // The last row may be cut only where the kill fell inside a write.
    const bool complete = text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
    for (size_t r = 1; r < rows.size(); ++r) {
      if (!complete && r + 1 == rows.size()) break;
      // Five fields: time, command, reply, and the two values n and -1.5.
      ASSERT_EQ(rows[r].size(), 5u) << name << " row " << r;
      // substr(1) drops the leading '+' of the first value.
      const int n = std::stoi(rows[r][3].substr(1));
      if (previous >= 0) {
        // Each row's n follows the previous one, across file boundaries too, so no completed row
        // is missing.
        EXPECT_EQ(n, previous + 1);
      }
      previous = n;
      EXPECT_EQ(rows[r][4], "-1.5");
      ++lines;
    }
  }
  // The run must have kept more than 100 rows.
  EXPECT_GT(lines, 100u);
}
#endif

}  // namespace
}  // namespace qelmor
