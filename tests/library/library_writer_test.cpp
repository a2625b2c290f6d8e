// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/library_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "library/library_reader.h"

namespace qelmor {
namespace {

// This copies the first count bytes. count must not exceed bytes.size().
std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t count) {
  return {bytes.begin(), bytes.begin() + static_cast<long>(count)};
}

// The sample has two records with different protocols, and the second record sets every field. A
// round trip therefore compares each one. Its label includes an emoji, which forces a wide string
// even in the 8-bit form.
LibraryFile Sample() {
  LibraryFile library;
  library.header = u"样例 sample";
  LibraryRecord a;
  a.id = 1;
  a.protocol = 1;
  a.level = 1;
  a.label = u"电表";
  LibraryRecord b;
  b.id = 2;
  b.protocol = 2;
  b.level = 3;
  b.parent = 1;
  b.label = u"写寄存器 😀";  // no GBK form: stays wide in the 8-bit form too
  b.dialog_kind = 2;
  b.start_address = 40001;
  b.function_code = 16;
  b.quantity = 2;
  b.value = u"-12";
  b.radix = u"10进制";
  b.params = u"2(数值)[7]0";
  library.records = {a, b};
  return library;
}

// The 8-bit form reproduces the reader's 51-byte worked example. In the wide form the label starts
// at byte 32: the header takes 4 prefix bytes plus 8 text bytes, then come the count and four
// Int32 fields. The label's 14 bytes then end at 46.
TEST(LibraryWriter, WritesTheWorkedExampleIn8BitForm) {
  LibraryFile library;
  library.header = u"Demo";
  LibraryRecord meter;
  meter.id = 1;
  meter.protocol = 1;
  meter.level = 1;
  meter.label = u"Meter";
  library.records = {meter};
  std::vector<uint8_t> bytes = WriteLibrary(library, StringForm::Ansi);
  ASSERT_EQ(bytes.size(), 51u);
  EXPECT_EQ(Prefix(bytes, 9), (std::vector<uint8_t>{0x04, 'D', 'e', 'm', 'o', 1, 0, 0, 0}));
  std::vector<uint8_t> wide = WriteLibrary(library, StringForm::Wide);
  EXPECT_EQ(std::vector<uint8_t>(wide.begin() + 32, wide.begin() + 46),
            (std::vector<uint8_t>{0xFF, 0xFE, 0xFF, 0x05, 'M', 0, 'e', 0, 't', 0, 'e', 0, 'r', 0}));
}

// Writing in either form and reading the result back must yield a library equal to Sample(),
// including the record whose label had to stay wide in the 8-bit form.
TEST(LibraryWriter, RoundTripsInBothForms) {
  for (StringForm form : {StringForm::Wide, StringForm::Ansi}) {
    LibraryReadResult result = ReadLibrary(WriteLibrary(Sample(), form));
    ASSERT_TRUE(result) << result.error.Message();
    EXPECT_EQ(*result.library, Sample());
  }
}

// In the 8-bit form, text is written as GBK with a byte-length prefix when every character
// converts. The emoji falls back to the wide marker with a count of 2 UTF-16 units, its surrogate
// pair. An empty string is a single zero byte even in the wide form.
TEST(LibraryWriter, AnsiFormWritesGbkWhereTheTextFits) {
  std::vector<uint8_t> out;
  AppendArchiveString(out, u"电表", StringForm::Ansi);
  EXPECT_EQ(out, (std::vector<uint8_t>{0x04, 0xB5, 0xE7, 0xB1, 0xED}));
  out.clear();
  AppendArchiveString(out, u"😀", StringForm::Ansi);
  EXPECT_EQ(out, (std::vector<uint8_t>{0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0x00, 0xDE}));
  out.clear();
  AppendArchiveString(out, u"", StringForm::Wide);
  EXPECT_EQ(out, (std::vector<uint8_t>{0x00}));
}

struct Boundary {
  size_t length;
  StringForm form;
  std::vector<uint8_t> prefix;
};

// Each length must get the shortest prefix that represents it. For example, 254 fits in one byte,
// while 255 is the escape value and so moves to a 16-bit length. In the wide form, 0xFFFF is the
// 32-bit escape and 0xFFFE is the largest 16-bit count. Each case is then round-tripped as a
// header.
TEST(LibraryWriter, ChoosesTheShortestPrefixForTheLength) {
  const std::vector<Boundary> cases = {
      {254, StringForm::Ansi, {0xFE}},
      {255, StringForm::Ansi, {0xFF, 0xFF, 0x00}},
      {0xFFFD, StringForm::Ansi, {0xFF, 0xFD, 0xFF}},
      // 0xFFFE as a 16-bit length would be the wide marker.
      {0xFFFE, StringForm::Ansi, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0}},
      {254, StringForm::Wide, {0xFF, 0xFE, 0xFF, 0xFE}},
      {255, StringForm::Wide, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
      {0xFFFE, StringForm::Wide, {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}},
      {0xFFFF, StringForm::Wide, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
  };
  for (const Boundary& c : cases) {
    SCOPED_TRACE(c.length);
    const std::u16string text(c.length, u'x');
    std::vector<uint8_t> out;
    AppendArchiveString(out, text, c.form);
    EXPECT_EQ(Prefix(out, c.prefix.size()), c.prefix);
    LibraryFile library;
    library.header = text;
    LibraryReadResult result = ReadLibrary(WriteLibrary(library, c.form));
    ASSERT_TRUE(result) << result.error.Message();
    EXPECT_EQ(result.library->header, text);
  }
}

// An unwritable path must return false and put the path in the error text. A temporary path must
// write a file that reads back equal to Sample().
TEST(LibraryWriter, WritesAFileAndReportsAnUnwritablePath) {
  std::string error;
  EXPECT_FALSE(WriteLibraryFile("/nonexistent/folder/out.cfl", Sample(), StringForm::Wide, error));
  EXPECT_NE(error.find("/nonexistent/folder/out.cfl"), std::string::npos);

  const std::string path = ::testing::TempDir() + "writer_test.cfl";
  ASSERT_TRUE(WriteLibraryFile(path, Sample(), StringForm::Ansi, error)) << error;
  LibraryReadResult result = ReadLibraryFile(path);
  std::remove(path.c_str());
  ASSERT_TRUE(result) << result.error.Message();
  EXPECT_EQ(*result.library, Sample());
}

}  // namespace
}  // namespace qelmor
