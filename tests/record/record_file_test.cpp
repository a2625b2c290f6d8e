// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/record_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/mount.h>
#endif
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
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false, was_quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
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
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class RecordFileTest : public ::testing::Test {
 protected:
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
    const std::u8string path =
        (folder / fs::path(std::u8string(name.begin(), name.end()))).u8string();
    return std::string(path.begin(), path.end());
  }
};

TEST(CsvRow, TimeFieldsQuotingAndValues) {
  RecordEntry entry =
      MakeRecordEntry(FixedTime(), u"#01,\"x\"", u">+01.234-05.678\r", ValueKind::kSignedNumbers);
  entry.unix_ms += 42;
  entry.utc_offset_min = -330;
  // The device's CR ends the reply: it is dropped, not written into the row.
  EXPECT_EQ(CsvRow(entry),
            "2023-09-14T08:05:09.042-05:30,\"#01,\"\"x\"\"\",>+01.234-05.678,+01.234,-05.678\r\n");
  entry.utc_offset_min = 60;
  EXPECT_EQ(IsoTime(entry), "2023-09-14T08:05:09.042+01:00");
  EXPECT_EQ(TextLine(entry),
            "2023-09-14 08:05:09 发送/Send：#01,\"x\" 回复/Reply：>+01.234-05.678\r\n");
}

// Whatever the device sends, a text line and a CSV row are one line each:
// its ending CR is the line's end, any other control character is written
// as qelmor-cli prints it.
TEST(RecordFileLine, DeviceBytesNeverBreakARow) {
  struct Case {
    std::u16string reply;
    std::string written;
  };
  const Case cases[] = {
      {u">+1.0\r", ">+1.0"},
      {u"!01\r\r", "!01\\x0d"},
      {u"a\rb\r", "a\\x0db"},
      {u"a\nb", "a\\x0ab"},
      {u"\r\n", "\\x0d\\x0a"},
      {u"\x01\x1f\x7f\x85", "\\x01\\x1f\\x7f\\x85"},
      {u"back\\slash", "back\\\\slash"},
      {u"温度 25℃", "温度 25℃"},
      {u"\r", ""},
  };
  for (const Case& c : cases) {
    const RecordEntry entry = MakeRecordEntry(FixedTime(), u"$01M", c.reply, ValueKind::kNone);
    EXPECT_EQ(ToUtf8(FileReply(entry)), c.written) << ToUtf8(c.reply);
    const std::string line = TextLine(entry);
    EXPECT_EQ(line, "2023-09-14 08:05:09 发送/Send：$01M 回复/Reply：" + c.written + "\r\n");
    const std::string row = CsvRow(entry);
    EXPECT_EQ(row, IsoTime(entry) + ",$01M," + c.written + "\r\n");
    for (const std::string& written : {line, row}) {
      EXPECT_EQ(written.find_first_of("\r\n"), written.size() - 2) << written;
    }
  }
}

// An exchange that brought nothing back is a row of its own in both files,
// saying so where the reply would be; the character console's record edit
// still keeps replies only, the Modbus console's its line as before.
TEST(RecordFileLine, AnExchangeWithNoReplySaysSo) {
  auto line = std::make_shared<FakeLine>();
  auto port = OpenFakePort(line);
  CharacterConsole character(*port, FixedTime);
  std::vector<RecordEntry> told;
  const Listening character_told =
      character.AddRecordListener([&](const RecordEntry& entry) { told.push_back(entry); });
  ASSERT_EQ(character.Send(u"$01M").result, ExchangeResult::kNothingReceived);
  EXPECT_TRUE(character.record().empty());
  ModbusConsole modbus(*port, FixedTime);
  const Listening modbus_told =
      modbus.AddRecordListener([&](const RecordEntry& entry) { told.push_back(entry); });
  ASSERT_EQ(modbus.Send(u"01 03 00 00 00 02 c4 0b ", 2).result, ExchangeResult::kWritten);
  ASSERT_EQ(modbus.record().size(), 1u);
  EXPECT_EQ(modbus.record().line(0),
            u"2023-09-14 08:05:09 发送/Send：01 03 00 00 00 02 c4 0b  回复/Reply：\r\n");

  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(TextLine(told[0]), "2023-09-14 08:05:09 发送/Send：$01M 回复/Reply：无回复/No reply\r\n");
  EXPECT_EQ(CsvRow(told[0]).substr(29), ",$01M,无回复/No reply\r\n");
  EXPECT_EQ(TextLine(told[1]),
            "2023-09-14 08:05:09 发送/Send：01 03 00 00 00 02 c4 0b  回复/Reply：无回复/No reply\r\n");
  EXPECT_EQ(CsvRow(told[1]).substr(29), ",01 03 00 00 00 02 c4 0b ,无回复/No reply\r\n");
}

TEST(FormatForName, CsvByItsExtension) {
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
  line->answer = [&](const std::string&) {
    ++step;
    uint8_t frame[9] = {0x01, 0x03, 0x04, 0x00, static_cast<uint8_t>(step), 0xff, 0xf6};
    AppendCrc(frame, 7);
    return std::string(reinterpret_cast<const char*>(frame), sizeof frame);
  };
  for (int format : {0, 1, 2, 3, 4, 5, 6, 7, 8, -1, 2}) {
    ASSERT_EQ(modbus.Send(u"01 03 00 00 00 02 c4 0b ", format).result, ExchangeResult::kWritten);
  }
  auto char_line = std::make_shared<FakeLine>();
  auto char_port = OpenFakePort(char_line);
  CharacterConsole character(*char_port, FixedTime);
  char_line->answer = [](const std::string&) { return std::string(">+01.234-05.678,+00.000\r"); };
  ASSERT_EQ(character.Send(u"#01").result, ExchangeResult::kReply);

  for (const Console* console :
       {static_cast<const Console*>(&modbus), static_cast<const Console*>(&character)}) {
    const ExchangeRecord& record = console->record();
    std::vector<RecordEntry> entries;
    for (size_t i = 0; i < record.size(); ++i) entries.push_back(record.entry(i));
    const std::string path = PathOf("record.csv");
    ASSERT_EQ(WriteRecordFile(path, RecordFileFormat::kCsv, entries), "");
    const auto rows = ReadCsv(ReadFile(path));
    ASSERT_EQ(rows.size(), record.size() + 1);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"time", "command", "reply", "values"}));
    for (size_t r = 1; r < rows.size(); ++r) {
      const RecordEntry& entry = record.entry(record.size() - r);  // oldest row first
      ASSERT_GE(rows[r].size(), 3u);
      EXPECT_EQ(rows[r][0], IsoTime(entry));
      EXPECT_EQ(FromUtf8(rows[r][1]), FileCommand(entry));
      EXPECT_EQ(FromUtf8(rows[r][2]), FileReply(entry));
      std::vector<std::u16string> values;
      for (size_t k = 3; k < rows[r].size(); ++k) values.push_back(FromUtf8(rows[r][k]));
      std::vector<std::u16string> expected;
      for (auto v : ReplyValues(entry.values, entry.reply())) expected.emplace_back(v);
      EXPECT_EQ(values, expected) << r;
    }
  }
  // Spot checks of what the columns hold.
  const RecordEntry& hex = modbus.record().entry(modbus.record().size() - 2);
  EXPECT_EQ(ReplyValues(hex.values, hex.reply()).at(1), u"FFF6");
  const RecordEntry& chars = character.record().entry(0);
  EXPECT_EQ(ReplyValues(chars.values, chars.reply()).size(), 3u);
}

// Saved text runs oldest line first, as the CSV and the log do.
TEST_F(RecordFileTest, SavedTextIsTheRecordOldestFirstInUtf8) {
  ExchangeRecord record;
  record.Add(FixedTime(), u"$01M", u"!01ADAM\r");
  record.Add(FixedTime(), u"#01", u">+1.0\r");
  std::vector<RecordEntry> entries{record.entry(0), record.entry(1)};
  const std::string path = PathOf("记录.txt");
  ASSERT_EQ(WriteRecordFile(path, RecordFileFormat::kText, entries), "");
  EXPECT_EQ(ReadFile(fs::path(std::u8string(path.begin(), path.end()))),
            "2023-09-14 08:05:09 发送/Send：$01M 回复/Reply：!01ADAM\r\n"
            "2023-09-14 08:05:09 发送/Send：#01 回复/Reply：>+1.0\r\n");
}

TEST_F(RecordFileTest, UnwritablePlacesAreErrorsNamingTheFile) {
  const std::string missing = PathOf("no/such/folder/log.txt");
  const std::string error = WriteRecordFile(missing, RecordFileFormat::kText, {});
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  RecordWriter writer;
  EXPECT_NE(writer.Open(missing, RecordFileFormat::kCsv), "");
  EXPECT_FALSE(writer.is_open());
  EXPECT_NE(writer.Append(MakeRecordEntry(FixedTime(), u"a", u"b", ValueKind::kNone)), "");
#ifndef _WIN32
  // A full device: the flush of each line fails and says so.
  if (fs::exists("/dev/full")) {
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
      ASSERT_EQ(writer.Open(path, format, {1000, files}), "");
      std::vector<std::string> written;
      for (int n = 0; n < 400; ++n) {
        const RecordEntry entry = MakeRecordEntry(
            FixedTime(), u"#01", FromUtf8(">+" + std::to_string(n)), ValueKind::kSignedNumbers);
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
  for (int run = 0; run < 2; ++run) {
    RecordWriter writer;
    ASSERT_EQ(writer.Open(path, RecordFileFormat::kCsv), "");
    ASSERT_EQ(writer.Append(entry), "");
  }
  EXPECT_EQ(ReadFile(path), std::string(kCsvHeader) + CsvRow(entry) + CsvRow(entry));
}

// A file that ends inside a line (a crash, a full disk under an older
// writer, another program) gets a line end before the first new row, so no
// row is glued onto the half one.
TEST_F(RecordFileTest, AppendingToATornFileStartsOnALineOfItsOwn) {
  const RecordEntry entry = MakeRecordEntry(FixedTime(), u"$01M", u"!01", ValueKind::kNone);
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const std::string header(kCsvHeader);
  const Case cases[] = {
      {"torn.csv", header + "2026-12-13T13:09:29.4", header + "2026-12-13T13:09:29.4\r\n" + CsvRow(entry)},
      {"torn.txt", "2026-12-13 13:09:29 \xe5\x8f", "2026-12-13 13:09:29 \xe5\x8f\r\n" + TextLine(entry)},
      {"cr.txt", "half\r", "half\r\r\n" + TextLine(entry)},
      {"whole.txt", "a line\r\n", "a line\r\n" + TextLine(entry)},
      {"unix.txt", "a line\n", "a line\n" + TextLine(entry)},
      {"empty.csv", "", header + CsvRow(entry)},
  };
  for (const Case& c : cases) {
    const std::string path = PathOf(c.name);
    std::ofstream(path, std::ios::binary) << c.before;
    RecordWriter writer;
    ASSERT_EQ(writer.Open(path, FormatForName(path)), "") << c.name;
    ASSERT_EQ(writer.Append(entry), "") << c.name;
    writer.Close();
    EXPECT_EQ(ReadFile(path), c.after) << c.name;
  }
}

#ifdef __linux__
// A full disk (a small tmpfs; mounting one needs root): the write that does
// not fit leaves the file ending at its last whole line, says so, and a
// later run appends whole lines after it once there is room.
TEST_F(RecordFileTest, AFullDiskLeavesTheFileEndingAtItsLastWholeLine) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const fs::path disk = folder / "disk";
  fs::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};
  for (const char* name : {"loop.csv", "loop.txt"}) {
    const std::string path = (disk / name).string();
    const RecordFileFormat format = FormatForName(path);
    // Something else on the disk, freed later so the next run has room.
    const fs::path filler = disk / "filler";
    std::ofstream(filler, std::ios::binary) << std::string(16 * 1024, 'x');
    RecordWriter writer;
    ASSERT_EQ(writer.Open(path, format, {0, 1}), "");
    std::string error;
    int written = 0;
    // Replies of many lengths, so the failing write falls anywhere in a row,
    // also inside a multi-byte character.
    while (error.empty() && written < 100000) {
      const RecordEntry entry = MakeRecordEntry(
          FixedTime(), u"#01", u">温度" + std::u16string(static_cast<size_t>(written % 37), u'℃'),
          ValueKind::kNone);
      error = writer.Append(entry);
      if (error.empty()) ++written;
    }
    ASSERT_NE(error, "") << "the disk never filled";
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    writer.Close();
    const std::string text = ReadFile(path);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.compare(text.size() - 2, 2, "\r\n"), 0) << text.substr(text.size() - 40);
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
      ++lines;
    }
    EXPECT_EQ(lines, static_cast<size_t>(written) + (format == RecordFileFormat::kCsv ? 1 : 0));

    // With room again, the next run continues on a line of its own.
    fs::remove(filler);
    const RecordEntry next = MakeRecordEntry(FixedTime(), u"#02", u">next", ValueKind::kNone);
    ASSERT_EQ(writer.Open(path, format), "");
    ASSERT_EQ(writer.Append(next), "");
    writer.Close();
    EXPECT_EQ(ReadFile(path), text + RecordFileLine(format, next));
    fs::remove(path);
  }
}
#endif

#ifndef _WIN32
// A process killed in the middle of a loop leaves every line it finished.
TEST_F(RecordFileTest, ALogSurvivesAKillWithEveryCompletedLine) {
  const std::string path = PathOf("killed.csv");
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    RecordWriter writer;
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
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  int previous = -1;
  size_t lines = 0;
  for (const std::string& name : {path + ".2", path + ".1", path}) {
    if (!fs::exists(name)) continue;
    const auto rows = ReadCsv(ReadFile(name));
    const std::string text = ReadFile(name);
    ASSERT_FALSE(text.empty());
    // The last row may be cut only where the kill fell inside a write.
    const bool complete = text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
    for (size_t r = 1; r < rows.size(); ++r) {
      if (!complete && r + 1 == rows.size()) break;
      ASSERT_EQ(rows[r].size(), 5u) << name << " row " << r;
      const int n = std::stoi(rows[r][3].substr(1));
      if (previous >= 0) {
        EXPECT_EQ(n, previous + 1);
      }
      previous = n;
      EXPECT_EQ(rows[r][4], "-1.5");
      ++lines;
    }
  }
  EXPECT_GT(lines, 100u);
}
#endif

}  // namespace
}  // namespace qelmor
