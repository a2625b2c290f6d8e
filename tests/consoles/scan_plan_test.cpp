// SPDX-License-Identifier: GPL-3.0-or-later
// The scan's lists as a user types them: taken whole, or refused with the
// piece that is wrong.

#include "consoles/scan_plan.h"

#include <gtest/gtest.h>

namespace qelmor {
namespace {

// Pieces are separated by commas and trimmed of spaces. A range a-b is inclusive. Duplicates are
// dropped in first-seen order, so "7,2-3,3" gives 7, 2, 3. Only 1 to 247 is valid. "-5" and a
// twenty-digit number are out of range rather than not a number. Hex is refused. An empty piece
// between commas is reported with an empty piece, while blank text is kEmpty quoting the blanks.
TEST(ScanPlanLists, Ids) {
  struct Case {
    const char* text;
    std::vector<uint8_t> ids;
    ScanListProblem problem;
    const char* piece;
  };
  const Case cases[] = {
      {"1-3", {1, 2, 3}, ScanListProblem::kNone, ""},
      {" 7 , 2-3,3 ", {7, 2, 3}, ScanListProblem::kNone, ""},
      {"247", {247}, ScanListProblem::kNone, ""},
      {"5-5", {5}, ScanListProblem::kNone, ""},
      {"", {}, ScanListProblem::kEmpty, ""},
      {"  ", {}, ScanListProblem::kEmpty, "  "},
      {"0", {}, ScanListProblem::kOutOfRange, "0"},
      {"248", {}, ScanListProblem::kOutOfRange, "248"},
      {"1-248", {}, ScanListProblem::kOutOfRange, "1-248"},
      {"-5", {}, ScanListProblem::kOutOfRange, "-5"},
      {"9-2", {}, ScanListProblem::kBackwards, "9-2"},
      {"1,,2", {}, ScanListProblem::kNotANumber, ""},
      {"1,", {}, ScanListProblem::kNotANumber, ""},
      {"a", {}, ScanListProblem::kNotANumber, "a"},
      {"1-", {}, ScanListProblem::kNotANumber, "1-"},
      {"0x10", {}, ScanListProblem::kNotANumber, "0x10"},
      {"99999999999999999999", {}, ScanListProblem::kOutOfRange, "99999999999999999999"},
  };
  for (const Case& c : cases) {
    // The 42 seed shows that a refused list leaves the output vector untouched.
    std::vector<uint8_t> ids{42};
    const ScanListError error = ParseIdList(c.text, ids);
    EXPECT_EQ(error.problem, c.problem) << c.text;
    if (c.problem == ScanListProblem::kNone) {
      EXPECT_EQ(ids, c.ids) << c.text;
    } else {
      EXPECT_EQ(ids, std::vector<uint8_t>{42}) << c.text;  // left as it was
      EXPECT_EQ(error.piece, c.piece) << c.text;
    }
  }
  std::vector<uint8_t> all;
  // The widest range gives one id per address, 247 in all.
  ASSERT_TRUE(ParseIdList("1-247", all).ok());
  EXPECT_EQ(all.size(), 247u);
}

TEST(ScanPlanLists, BaudsAndFormats) {
  std::vector<uint32_t> bauds;
  // A repeated rate is kept only once.
  EXPECT_TRUE(ParseBaudList("9600, 19200,9600", bauds).ok());
  EXPECT_EQ(bauds, (std::vector<uint32_t>{9600, 19200}));
  // Rates outside the accepted list, 0, a negative rate, a value past 32 bits, empty text and a
  // trailing comma are each refused.
  for (const char* bad : {"9601", "0", "fast", "", "9600,", "-9600", "4294967296"}) {
    EXPECT_FALSE(ParseBaudList(bad, bauds).ok()) << bad;
  }
  std::vector<ScanFormat> formats;
  // Letters may be in either case. "8n1" repeats "8N1" and is dropped, leaving four formats.
  ASSERT_TRUE(ParseFormatList("8N1,8e1,8O1,8N2,8n1", formats).ok());
  ASSERT_EQ(formats.size(), 4u);
  EXPECT_EQ(FormatName(formats[1]), "8E1");
  EXPECT_EQ(FormatName(formats[2]), "8O1");
  EXPECT_EQ(FormatName(formats[3]), "8N2");
  // Only 8 data bits with N, E or O parity and 1 or 2 stop bits are taken.
  for (const char* bad : {"7E1", "8X1", "8N3", "8N", "8N1x", "", "8N1,,8E1"}) {
    const ScanListError error = ParseFormatList(bad, formats);
    EXPECT_FALSE(error.ok()) << bad;
  }
  // The result reports the first bad piece.
  const ScanListError error = ParseFormatList("8N1,7E1", formats);
  EXPECT_EQ(error.problem, ScanListProblem::kUnknownFormat);
  // The message names the field's label, quotes the bad piece and lists every format that is
  // accepted.
  EXPECT_EQ(ScanListMessage("帧格式/Formats", error),
            "帧格式/Formats：\"7E1\" 不是帧格式/is not a frame (8N1, 8E1, 8O1, 8N2, 8E2, 8O2)");
}

}  // namespace
}  // namespace qelmor
