// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a row back: the request for each kind of row, and the check of the
// device's acknowledgement. The frames were worked out by hand (CRC by a
// separate Python reckoning), not by the code under test.
#include "consoles/row_write.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/frame_text.h"
#include "codec/utf8.h"

namespace qelmor {
namespace {

// Parses space-separated hex text into bytes by way of ParseFrameText, which takes the UTF-16 text
// FromUtf8 gives.
std::vector<uint8_t> Bytes(const char* hex) {
  return ParseFrameText(FromUtf8(hex)).bytes;
}

// Start 0 and quantity 10 put every address the cases use inside the area. `multiple` asks for
// function 16 even when only one register is written.
Poll Area(int function, int slave = 1, bool multiple = false) {
  Poll poll;
  poll.slave = slave;
  poll.function = function;
  poll.start = 0;
  poll.quantity = 10;
  poll.write_multiple = multiple;
  return poll;
}

PollRow At(int address) {
  PollRow row;
  row.address = address;
  return row;
}

// Coils (function 1) and holding registers (function 3) can be written; discrete inputs (2) and
// input registers (4) cannot. ReadOnlyText is empty exactly for a writable area. A request for a
// read-only area comes back empty.
TEST(RowWrite, OnlyHoldingRegistersAndCoilsAreWritable) {
  EXPECT_TRUE(RowWritable(Area(1)));
  EXPECT_TRUE(RowWritable(Area(3)));
  EXPECT_FALSE(RowWritable(Area(2)));
  EXPECT_FALSE(RowWritable(Area(4)));
  EXPECT_TRUE(ReadOnlyText(Area(3)).empty());
  EXPECT_NE(ToUtf8(ReadOnlyText(Area(4))).find("Input registers are read-only"), std::string::npos);
  EXPECT_NE(ToUtf8(ReadOnlyText(Area(2))).find("Discrete inputs"), std::string::npos);
  EXPECT_TRUE(RowWriteRequest(Area(4), At(1), std::vector<uint16_t>{3}).empty());
}

// One word becomes function 6, unless the poll asks for 16. Two words become function 16 with a
// byte count of 4. A coil becomes function 5 with FF00 for a nonzero word and 0000 for zero. The
// slave comes from the poll and the address from the row. Each frame ends with its CRC.
TEST(RowWrite, RequestTakesTheFunctionTheRowsWidthNeeds) {
  struct Case {
    const char* what;
    Poll poll;
    int address;
    std::vector<uint16_t> words;
    const char* request;
  };
  const Case cases[] = {
      {"one register: 6", Area(3), 1, {3}, "01 06 00 01 00 03 98 0b"},
      {"one register, the device wants 16",
       Area(3, 0x11, true),
       1,
       {0x1234},
       "11 10 00 01 00 01 02 12 34 67 36"},
      {"two registers: 16", Area(3), 1, {0x000A, 0x0102}, "01 10 00 01 00 02 04 00 0a 01 02 92 30"},
      {"coil on: 5 with FF00", Area(1), 0, {1}, "01 05 00 00 ff 00 8c 3a"},
      {"coil off: 5 with 0000", Area(1), 3, {0}, "01 05 00 03 00 00 3d ca"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RowWriteRequest(c.poll, At(c.address), c.words), Bytes(c.request)) << c.what;
  }
}

// A function 6 reply must echo the whole request. A function 16 reply must echo the address and
// the quantity. An exception reply has its code named, so code 2 gives "Illegal data address". A
// bad CRC, no reply and a lost device each give their own message, and none of them counts as ok.
TEST(RowWrite, AcknowledgementMustAnswerTheRequest) {
  struct Case {
    const char* what;
    const char* request;
    PollAnswer::Line line;
    const char* reply;
    bool ok;
    const char* message_part;
  };
  using Line = PollAnswer::Line;
  const char* k6 = "01 06 00 01 00 03 98 0b";
  const char* k16 = "01 10 00 01 00 02 04 00 0a 01 02 92 30";
  const Case cases[] = {
      {"6 echoed", k6, Line::kReply, "01 06 00 01 00 03 98 0b", true, ""},
      {"6 another value", k6, Line::kReply, "01 06 00 01 00 04 d9 c9", false,
       "differs from the request"},
      {"6 another address", k6, Line::kReply, "01 06 00 02 00 03 68 0b", false,
       "differs from the request"},
      {"6 exception named", k6, Line::kReply, "01 86 02 c3 a1", false, "Illegal data address"},
      {"16 address and quantity", k16, Line::kReply, "01 10 00 01 00 02 10 08", true, ""},
      {"16 another quantity", k16, Line::kReply, "01 10 00 01 00 01 50 09", false,
       "differs from the request"},
      {"5 echoed", "01 05 00 00 ff 00 8c 3a", Line::kReply, "01 05 00 00 ff 00 8c 3a", true, ""},
      {"bad CRC", k6, Line::kReply, "01 06 00 01 00 03 98 0c", false, "CRC"},
      {"silent", k6, Line::kNoReply, "", false, "may not have been written"},
      {"gone", k6, Line::kDeviceGone, "", false, "has gone"},
  };
  for (const Case& c : cases) {
    PollAnswer answer;
    answer.line = c.line;
    answer.reply = Bytes(c.reply);
    // The request bytes are passed in so that the reply can be compared with what was asked.
    const WriteOutcome outcome = JudgeWrite(Bytes(c.request), answer);
    EXPECT_EQ(outcome.ok, c.ok) << c.what;
    // An empty message_part is found in any message, so for the ok cases only the flag is checked.
    EXPECT_NE(ToUtf8(outcome.message).find(c.message_part), std::string::npos)
        << c.what << ": " << ToUtf8(outcome.message);
  }
}

}  // namespace
}  // namespace qelmor
