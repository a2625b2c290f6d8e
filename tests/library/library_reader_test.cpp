// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/library_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "library_bytes.h"

namespace qelmor {
namespace {

using test::Bytes;
using ::testing::HasSubstr;

// The made-up library "Demo" with one level-1 character record "Meter".
Bytes WorkedExample() {
  // The layout adds up to 51 bytes: 5 for the header with its length byte, 4 for the count, and 16
  // for id, protocol, level and parent. Then come 6 for the label, 1 for the empty command, 16 for
  // the four zero numbers and 3 for the three empty trailing strings.
  Bytes b;
  b.Raw({0x04, 0x44, 0x65, 0x6D, 0x6F});  // header
  b.Raw({0x01, 0, 0, 0});                 // N = 1
  // These four Int32 fields are the record's id, protocol, level and parent, in that order: 1, 1,
  // 1 and 0.
  b.Raw({0x01, 0, 0, 0}).Raw({0x01, 0, 0, 0}).Raw({0x01, 0, 0, 0}).Raw({0, 0, 0, 0});
  b.Raw({0x05, 0x4D, 0x65, 0x74, 0x65, 0x72});  // label
  b.Raw({0x00});                                // command
  // These zeros fill dialog_kind, start_address, function_code and quantity. The three empty
  // strings after them are value, radix and params.
  b.Int32(0).Int32(0).Int32(0).Int32(0);
  b.Raw({0x00, 0x00, 0x00});
  return b;
}

// The expected record is default-constructed apart from the fields set below. Equality therefore
// also requires every other field to come back at its default.
TEST(LibraryReader, ReadsTheWorkedExample) {
  Bytes b = WorkedExample();
  ASSERT_EQ(b.data.size(), 51u);
  LibraryReadResult result = ReadLibrary(b.data);
  ASSERT_TRUE(result) << result.error.Message();
  EXPECT_EQ(result.library->header, u"Demo");
  ASSERT_EQ(result.library->records.size(), 1u);
  LibraryRecord expected;
  expected.id = 1;
  expected.protocol = 1;
  expected.level = 1;
  expected.label = u"Meter";
  EXPECT_EQ(result.library->records[0], expected);
}

// The label uses the wide form: the FF FE FF marker, a one-byte count of 5 UTF-16 units, then 10
// bytes of little-endian text. The other strings stay 8-bit.
TEST(LibraryReader, ReadsTheWorkedExampleWithAWideLabel) {
  Bytes b;
  b.Short("Demo").Int32(1).Int32(1).Int32(1).Int32(1).Int32(0);
  b.Raw({0xFF, 0xFE, 0xFF, 0x05}).Wide(u"Meter");
  b.Short("").Int32(0).Int32(0).Int32(0).Int32(0).Short("").Short("").Short("");
  LibraryReadResult result = ReadLibrary(b.data);
  ASSERT_TRUE(result) << result.error.Message();
  EXPECT_EQ(result.library->records.at(0).label, u"Meter");
}

struct LengthForm {
  const char* name;
  std::vector<uint8_t> prefix;
  std::string payload;  // bytes after the prefix
  std::u16string text;  // what the reader makes of them
};

class LengthForms : public ::testing::TestWithParam<LengthForm> {};

// Each form builds a file holding only a header in that prefix form, followed by a record count of
// 0. The read must succeed, give the expected header and yield no records.
TEST_P(LengthForms, HeaderInThisFormReads) {
  const LengthForm& form = GetParam();
  Bytes b;
  b.data = form.prefix;
  b.Text(form.payload).Int32(0);
  LibraryReadResult result = ReadLibrary(b.data);
  ASSERT_TRUE(result) << result.error.Message();
  EXPECT_EQ(result.library->header, form.text);
  EXPECT_TRUE(result.library->records.empty());
}

// The explicit length of 6 keeps the embedded zero bytes. Constructing from the literal alone
// would stop at the first NUL.
const std::string kAbcWide("a\0b\0c\0", 6);
const std::string k300(300, 'x');

// A single byte gives lengths 0 to 254. 0xFF escapes to a 16-bit length (2C 01 = 300), 0xFFFF
// escapes to 32-bit and 0xFFFFFFFF to 64-bit. FF FE FF marks UTF-16 text, followed by the same
// nested length forms counted in units. The name field becomes each case's test name.
INSTANTIATE_TEST_SUITE_P(
    AllPrefixes, LengthForms,
    ::testing::Values(
        LengthForm{"Empty", {0x00}, "", u""}, LengthForm{"Byte", {0x03}, "abc", u"abc"},
        LengthForm{"Byte254", {0xFE}, std::string(254, 'y'), std::u16string(254, u'y')},
        LengthForm{"Word", {0xFF, 0x03, 0x00}, "abc", u"abc"},
        LengthForm{"Word300", {0xFF, 0x2C, 0x01}, k300, std::u16string(300, u'x')},
        LengthForm{"Dword", {0xFF, 0xFF, 0xFF, 0x03, 0, 0, 0}, "abc", u"abc"},
        LengthForm{"Qword",
                   {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 0, 0, 0, 0},
                   "abc",
                   u"abc"},
        // Only the low 32 bits of a 64-bit length count.
        LengthForm{"QwordHighBits",
                   {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 7, 0, 0, 0x80},
                   "abc",
                   u"abc"},
        LengthForm{"WideEmpty", {0xFF, 0xFE, 0xFF, 0x00}, "", u""},
        LengthForm{"WideByte", {0xFF, 0xFE, 0xFF, 0x03}, kAbcWide, u"abc"},
        LengthForm{"WideWord", {0xFF, 0xFE, 0xFF, 0xFF, 0x03, 0x00}, kAbcWide, u"abc"},
        LengthForm{"WideDword", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0}, kAbcWide, u"abc"},
        LengthForm{
            "WideQword",
            {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 1, 0, 0, 0},
            kAbcWide,
            u"abc"},
        // GBK "电表" as 8-bit text, and the same as wide text.
        LengthForm{"Gbk", {0x04}, "\xB5\xE7\xB1\xED", u"电表"},
        LengthForm{"WideChinese", {0xFF, 0xFE, 0xFF, 0x02}, "\x35\x75\x68\x88", u"电表"},
        // Bytes that are not GBK become U+FFFD and the read goes on.
        LengthForm{"BadGbk", {0x03}, "a\xFF\x81", u"a\uFFFD\uFFFD"}),
    [](const ::testing::TestParamInfo<LengthForm>& info) { return info.param.name; });

// A single record mixes every string form the reader accepts. It holds a wide header, a GBK label,
// a wide command, a 16-bit-prefixed value, a GBK radix and wide params, and each field must decode
// to the right text.
TEST(LibraryReader, MixesNarrowAndWideStringsInOneRecord) {
  Bytes b;
  b.Raw({0xFF, 0xFE, 0xFF, 0x02}).Wide(u"仪表");
  // The first Int32 is the record count of 1. The next four are id 1, protocol 2, level 3 and
  // parent 0.
  b.Int32(1).Int32(1).Int32(2).Int32(3).Int32(0);
  b.Raw({0x04}).Text("\xB5\xE7\xB1\xED");         // label, GBK
  b.Raw({0xFF, 0xFE, 0xFF, 0x04}).Wide(u"$**M");  // command, wide
  // These are dialog_kind 2, start_address 40001, function_code 6 and quantity 1, in the order the
  // reader takes them.
  b.Int32(2).Int32(40001).Int32(6).Int32(1);
  b.Raw({0xFF, 0x02, 0x00}).Text("12");             // value, 16-bit prefix
  b.Raw({0x06}).Text("16\xBD\xF8\xD6\xC6");         // radix, GBK
  b.Raw({0xFF, 0xFE, 0xFF, 0x05}).Wide(u"0(值)0");  // params, wide
  LibraryReadResult result = ReadLibrary(b.data);
  ASSERT_TRUE(result) << result.error.Message();
  EXPECT_EQ(result.library->header, u"仪表");
  const LibraryRecord& r = result.library->records.at(0);
  EXPECT_EQ(r.id, 1);
  EXPECT_EQ(r.protocol, 2);
  EXPECT_EQ(r.level, 3);
  EXPECT_EQ(r.parent, 0);
  EXPECT_EQ(r.label, u"电表");
  EXPECT_EQ(r.command, u"$**M");
  EXPECT_EQ(r.dialog_kind, 2);
  EXPECT_EQ(r.start_address, 40001);
  EXPECT_EQ(r.function_code, 6);
  EXPECT_EQ(r.quantity, 1);
  EXPECT_EQ(r.value, u"12");
  EXPECT_EQ(r.radix, u"16进制");
  EXPECT_EQ(r.params, u"0(值)0");
}

// The reader stops after the number of records the count promises. Trailing bytes that would fail
// as a third record are never examined.
TEST(LibraryReader, IgnoresBytesAfterTheLastRecord) {
  Bytes b;
  b.Short("h").Int32(2).Record(1, 1, 1, 0, "A").Record(2, 1, 2, 1, "B");
  b.Raw({0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02});  // would be a broken third record
  LibraryReadResult result = ReadLibrary(b.data);
  ASSERT_TRUE(result) << result.error.Message();
  ASSERT_EQ(result.library->records.size(), 2u);
  EXPECT_EQ(result.library->records[1].label, u"B");
}

// The full file reads. Every shorter prefix of it, including cuts inside the wide, 16-bit and
// 32-bit length prefixes, must fail with an error at or before the cut and with a non-empty
// reason.
TEST(LibraryReader, EveryTruncationFailsCleanly) {
  Bytes b;
  b.Raw({0xFF, 0xFE, 0xFF, 0x01}).Wide(u"h").Int32(2).Record(1, 1, 1, 0, "A");
  b.Int32(2).Int32(1).Int32(2).Int32(1).Raw({0xFF, 0x02, 0x00}).Text("BB");
  b.Raw({0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0}).Text("c");
  b.Int32(0).Int32(0).Int32(0).Int32(0);
  b.Raw({0xFF, 0xFE, 0xFF, 0xFF, 0x01, 0x00}).Wide(u"v").Short("").Short("p");
  ASSERT_TRUE(ReadLibrary(b.data));
  for (size_t size = 0; size < b.data.size(); ++size) {
    // A copy of exactly `size` bytes, so the sanitizer sees any over-read.
    std::vector<uint8_t> cut(b.data.begin(), b.data.begin() + static_cast<long>(size));
    LibraryReadResult result = ReadLibrary(cut);
    ASSERT_FALSE(result) << "a file cut to " << size << " bytes was read";
    // The reported offset may not lie beyond the bytes the reader was given.
    EXPECT_LE(result.error.offset, size);
    EXPECT_FALSE(result.error.reason.empty());
  }
}

struct AbsurdLength {
  const char* name;
  std::vector<uint8_t> prefix;
};

class AbsurdLengths : public ::testing::TestWithParam<AbsurdLength> {};

// The label sits at byte 22: 2 for the header "h", 4 for the count and 16 for the four Int32
// fields. Each prefix claims more than the 23 bytes that follow, so the error must name record 1,
// its label and that offset, and mention the bytes that remain.
TEST_P(AbsurdLengths, AreRefusedBeforeAnyAllocation) {
  Bytes b;
  b.Short("h").Int32(1).Int32(1).Int32(1).Int32(1).Int32(0);
  b.data.insert(b.data.end(), GetParam().prefix.begin(), GetParam().prefix.end());
  b.Text("only a few bytes follow");
  LibraryReadResult result = ReadLibrary(b.data);
  ASSERT_FALSE(result);
  // Record numbers in errors start at 1, so the first record is reported as 1.
  EXPECT_EQ(result.error.record, 1);
  EXPECT_EQ(result.error.field, "label");
  EXPECT_EQ(result.error.offset, 22u);
  EXPECT_THAT(result.error.Message(), HasSubstr("record 1, label at byte 22"));
  EXPECT_THAT(result.error.Message(), HasSubstr("remain"));
}

// "RemainingPlusOne" asks for 0x18 = 24 bytes against 23 remaining. Its wide twin asks for 12
// units, which is 24 bytes. The others claim lengths in the gigabyte range or the maximum 64-bit
// value.
INSTANTIATE_TEST_SUITE_P(
    Lengths, AbsurdLengths,
    ::testing::Values(AbsurdLength{"Dword4G", {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}},
                      AbsurdLength{"QwordMax",
                                   {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                      // 23 bytes follow the prefix; one more is asked for.
                      AbsurdLength{"RemainingPlusOne", {0x18}},
                      AbsurdLength{"WideRemainingPlusOne", {0xFF, 0xFE, 0xFF, 0x0C}},
                      AbsurdLength{"WideDword",
                                   {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}},
                      AbsurdLength{"WideQwordMax",
                                   {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}),
    [](const ::testing::TestParamInfo<AbsurdLength>& info) { return info.param.name; });

// The count follows the 2-byte header, so its error offset is 2 and the message quotes the
// negative value.
TEST(LibraryReader, RefusesANegativeRecordCount) {
  Bytes b;
  b.Short("h").Int32(-1).Record(1, 1, 1, 0, "A");
  LibraryReadResult result = ReadLibrary(b.data);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error.field, "record count");
  EXPECT_EQ(result.error.offset, 2u);
  EXPECT_THAT(result.error.Message(), HasSubstr("negative record count -1"));
}

// The count claims 3 records but only 2 exist. The error must name record 3's id at the very end
// of the data.
TEST(LibraryReader, NamesTheMissingRecord) {
  Bytes b;
  b.Short("h").Int32(3).Record(1, 1, 1, 0, "A").Record(2, 1, 1, 0, "B");
  const size_t end = b.data.size();
  LibraryReadResult result = ReadLibrary(b.data);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error.record, 3);
  EXPECT_EQ(result.error.field, "id");
  EXPECT_EQ(result.error.offset, end);
  EXPECT_THAT(result.error.Message(), HasSubstr("the file promises 3 records"));
}

// The count is 0x7FFFFFFF with one real record. The read must fail at record 2, the first one
// missing.
TEST(LibraryReader, AHugeCountWithFewBytesFailsWithoutReserving) {
  Bytes b;
  b.Short("h").Int32(0x7FFFFFFF).Record(1, 1, 1, 0, "A");
  LibraryReadResult result = ReadLibrary(b.data);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error.record, 2);
}

// For a path that cannot be opened, the error message must contain that path.
TEST(LibraryReader, ReportsAFileThatCannotBeOpened) {
  LibraryReadResult result = ReadLibraryFile("/nonexistent/folder/x.cfl");
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error.Message(), HasSubstr("/nonexistent/folder/x.cfl"));
}

// The file is removed right after reading and before any assertion, so a failing check leaves
// nothing behind in the temporary folder.
TEST(LibraryReader, ReadsAFileFromDisk) {
  Bytes b = WorkedExample();
  std::string path = ::testing::TempDir() + "reader_test.cfl";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(b.data.data(), 1, b.data.size(), f);
  std::fclose(f);
  LibraryReadResult result = ReadLibraryFile(path);
  std::remove(path.c_str());
  ASSERT_TRUE(result) << result.error.Message();
  EXPECT_EQ(result.library->records.at(0).label, u"Meter");
}

}  // namespace
}  // namespace qelmor
