// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/open_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace qelmor {
namespace {

namespace fs = std::filesystem;

// A fresh folder whose name is Korean and Chinese: on Windows outside any
// one ANSI code page, so only a wide open finds what is inside.
class OpenFileTest : public ::testing::Test {
 protected:
  // Builds a folder name from the running test's name, so tests never share a folder. It then
  // removes whatever an earlier run left there and creates the folder empty.
  void SetUp() override {
    const std::string name = std::string("qelmor-open-") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             "-\xED\x95\x9C\xEA\xB8\x80-\xE4\xB8\xAD\xE6\x96\x87";
    // Going through std::u8string makes the path take the bytes as UTF-8. A plain std::string
    // would be read in the platform's narrow encoding, which on Windows is the ANSI code page.
    folder = fs::temp_directory_path() / fs::path(std::u8string(name.begin(), name.end()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  // The UTF-8 path of `leaf` in the folder.
  std::string Path(const std::string& leaf) const {
    // u8string yields UTF-8 on every platform, the same form the tests hand to OpenFile.
    const std::u8string utf8 = (folder / leaf).u8string();
    return std::string(utf8.begin(), utf8.end());
  }
  std::string Content(const std::string& leaf) const {
    // Binary mode keeps line ends as written. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(folder / leaf, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Write(std::FILE* file, const std::string& text) {
    // A failed ASSERT returns from this helper only, so the calling test goes on to its next
    // check.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    EXPECT_EQ(std::fclose(file), 0);
  }

  fs::path folder;
};

TEST_F(OpenFileTest, EachAccessDoesWhatItSays) {
  // Every access must behave the same whether or not the regular-file check is asked for. The file
  // is removed at the top of each round so that round starts without one.
  for (const FileKinds kinds : {FileKinds::kAny, FileKinds::kRegularOnly}) {
    std::string reason;
    const std::string path = Path("log.txt");
    std::filesystem::remove(folder / "log.txt");
    Write(OpenFile(path, FileAccess::kReplace, kinds, reason), "first\n");
    // The second replace truncates, so "first\n" is gone and only "cut\n" remains.
    Write(OpenFile(path, FileAccess::kReplace, kinds, reason), "cut\n");
    EXPECT_EQ(Content("log.txt"), "cut\n");
    Write(OpenFile(path, FileAccess::kAppend, kinds, reason), "more\n");
    EXPECT_EQ(Content("log.txt"), "cut\nmore\n");

    // Read and append: reads from the start, writes at the end.
    std::FILE* both = OpenFile(path, FileAccess::kReadAppend, kinds, reason);
    ASSERT_NE(both, nullptr) << reason;
    char first[4] = {};
    EXPECT_EQ(std::fread(first, 1, 3, both), 3u);
    EXPECT_EQ(std::string(first), "cut");
    // C requires a positioning call between reading and writing on an update stream. Append mode
    // still puts the write at the end.
    std::fseek(both, 0, SEEK_CUR);
    Write(both, "end\n");
    EXPECT_EQ(Content("log.txt"), "cut\nmore\nend\n");

    std::FILE* read = OpenFile(path, FileAccess::kRead, kinds, reason);
    ASSERT_NE(read, nullptr) << reason;
    char all[32] = {};
    // Asking for up to 32 bytes yields 13: "cut\n" (4) + "more\n" (5) + "end\n" (4).
    EXPECT_EQ(std::fread(all, 1, sizeof all, read), 13u);
    std::fclose(read);
  }
}

TEST_F(OpenFileTest, TruncateCutsAnOpenFileBack) {
  std::string reason;
  std::FILE* file = OpenFile(Path("cut.txt"), FileAccess::kReadAppend, FileKinds::kAny, reason);
  ASSERT_NE(file, nullptr) << reason;
  ASSERT_GE(std::fputs("whole line\npart", file), 0);
  // The flush puts all 15 bytes in the file before truncating. Cutting to 11 then keeps "whole
  // line\n" and drops "part".
  ASSERT_EQ(std::fflush(file), 0);
  EXPECT_TRUE(TruncateFile(file, 11));
  std::fclose(file);
  EXPECT_EQ(Content("cut.txt"), "whole line\n");
}

TEST_F(OpenFileTest, AMissingFileIsNotReadAndSaysWhy) {
  std::string reason;
  // errno is cleared first, so ENOENT afterwards must have come from this OpenFile call.
  errno = 0;
  EXPECT_EQ(OpenFile(Path("none.cfl"), FileAccess::kRead, FileKinds::kRegularOnly, reason),
            nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(reason.empty());
}

TEST_F(OpenFileTest, RegularOnlyRefusesAFolderForEveryAccess) {
  fs::create_directory(folder / "folder.cfl");
  for (const FileAccess access : {FileAccess::kRead, FileAccess::kReplace, FileAccess::kAppend,
                                  FileAccess::kReadAppend}) {
    std::string reason;
    EXPECT_EQ(OpenFile(Path("folder.cfl"), access, FileKinds::kRegularOnly, reason), nullptr);
    EXPECT_EQ(reason, "it is a folder, not a file");
  }
  // Even the replacing accesses leave the folder in place.
  EXPECT_TRUE(fs::is_directory(folder / "folder.cfl"));
}

#ifndef _WIN32
// A FIFO without a writer would block a plain open for reading, one without a
// reader fails a plain open for writing with "No such device or address".
TEST_F(OpenFileTest, RegularOnlyRefusesAFifoAtOnce) {
  // The test expects these calls to return with a reason rather than block on a reader-less FIFO
  // or fail with the device error.
  ASSERT_EQ(::mkfifo((folder / "fifo.cfl").c_str(), 0600), 0);
  for (const FileAccess access : {FileAccess::kRead, FileAccess::kReplace}) {
    std::string reason;
    EXPECT_EQ(OpenFile(Path("fifo.cfl"), access, FileKinds::kRegularOnly, reason), nullptr);
    EXPECT_EQ(reason, "it is not a regular file");
  }
}
#endif

TEST(OpenFile, AnEmptyNameIsNoFile) {
  std::string reason;
  EXPECT_EQ(OpenFile("", FileAccess::kRead, FileKinds::kAny, reason), nullptr);
  EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace qelmor
