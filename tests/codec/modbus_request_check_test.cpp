// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/modbus_request_check.h"

#include <gtest/gtest.h>

#include <string>

namespace qelmor {
namespace {

// Each limit at its edges: the last allowed value and the first refused one.
TEST(CheckRequest, HoldsEveryFunctionToTheProtocolsLimits) {
  using P = RequestProblem;
  // One row per request: the four inputs handed to CheckRequest in that order, and the problem it
  // must return.
  struct Case {
    int slave, function, address, quantity;
    RequestProblem problem;
  };
  // Rows test each limit at both edges. For example, with function 16 at address 65413, quantity
  // 123 ends on 65413+123-1 = 65535, the last address. Starting at 65414 ends on 65536, which is
  // past the address space. Slave 0 is refused for reads of functions 1 and 3 and allowed for
  // writes 6 and 16.
  const Case cases[] = {
      {1, 1, 0, 1, P::kNone},
      {1, 1, 0, 2000, P::kNone},
      {1, 1, 0, 2001, P::kQuantityOutOfRange},
      {1, 2, 0, 2001, P::kQuantityOutOfRange},
      {1, 1, 0, 0, P::kQuantityOutOfRange},
      {1, 3, 0, 125, P::kNone},
      {1, 3, 0, 126, P::kQuantityOutOfRange},
      {1, 4, 0, 126, P::kQuantityOutOfRange},
      {1, 3, 0, 0, P::kQuantityOutOfRange},
      {1, 3, 0, -1, P::kQuantityOutOfRange},
      {1, 15, 0, 1968, P::kNone},
      {1, 15, 0, 1969, P::kQuantityOutOfRange},
      {1, 15, 0, 0, P::kQuantityOutOfRange},
      {1, 16, 0, 123, P::kNone},
      {1, 16, 0, 124, P::kQuantityOutOfRange},
      {1, 16, 0, 128, P::kQuantityOutOfRange},  // its byte count would wrap to 00
      {1, 16, 0, 0, P::kQuantityOutOfRange},
      // Address and quantity together stay within 0-65535.
      {1, 3, 65535, 1, P::kNone},
      {1, 3, 65535, 2, P::kPastAddressSpace},
      {1, 3, 65500, 37, P::kPastAddressSpace},
      {1, 1, 64000, 2000, P::kPastAddressSpace},
      {1, 16, 65413, 123, P::kNone},
      {1, 16, 65414, 123, P::kPastAddressSpace},
      {1, 3, 65536, 1, P::kAddressOutOfRange},
      {1, 6, -1, 0, P::kAddressOutOfRange},
      // 5 and 6 take no quantity.
      {1, 5, 65535, 0, P::kNone},
      {1, 6, 65535, 9999, P::kNone},
      // Slave 0 is a broadcast: writes only.
      {0, 3, 0, 1, P::kBroadcastRead},
      {0, 1, 0, 1, P::kBroadcastRead},
      {0, 6, 0, 0, P::kNone},
      {0, 16, 0, 2, P::kNone},
      // Codes that are not built are not judged.
      {1, 7, 0, 0, P::kNone},
  };
  // EXPECT rather than ASSERT is used, so one failing row does not hide the rows after it.
  for (const Case& c : cases) {
    // All rows fail on the same source lines, so the trace attaches the row's four inputs to each
    // failure message to show which row broke.
    SCOPED_TRACE(::testing::Message() << "slave " << c.slave << " function " << c.function
                                      << " address " << c.address << " quantity " << c.quantity);
    const RequestProblem problem = CheckRequest(c.slave, c.function, c.address, c.quantity);
    EXPECT_EQ(problem, c.problem);
    // The text must be empty exactly when there is no problem. This holds for every row, including
    // function 7, which is not judged and so returns kNone with empty text.
    EXPECT_EQ(RequestProblemText(problem, c.function).empty(), problem == P::kNone);
  }
  // The quantity message depends on the function as well as the problem: function 16 names 1–123
  // and function 1 names 1–2000.
  EXPECT_EQ(RequestProblemText(P::kQuantityOutOfRange, 16),
            u"数量超出范围/Quantity out of range：1–123");
  EXPECT_EQ(RequestProblemText(P::kQuantityOutOfRange, 1),
            u"数量超出范围/Quantity out of range：1–2000");
}

// What a user types as a write's value: the forms each function takes, and
// everything near them that used to be written as 0.
TEST(ParseWriteValue, ReadsTheValueWholeOrSaysWhatIsWrong) {
  using P = WriteValueProblem;
  // One typed value: the function and quantity decide which forms are valid, and data is the
  // normalized text expected back, empty whenever a problem is reported.
  struct Case {
    int function, quantity;
    std::u16string text;
    std::u16string data;
    WriteValueProblem problem;
  };
  // For function 5, FF00, 0001 and ON in any case mean on and become 0001, while 0000 and Off
  // become 0000; spaces around the text are dropped, but "1" is refused. For function 6, up to
  // four hex digits are padded and upper-cased, so "12" becomes 0012 and "10000" is out of range.
  // For function 15 the digit count follows the coil count: 10 coils need 2 bytes, so 4 digits.
  // Its data keeps the typed case, so "ff" stays lower case.
  const Case cases[] = {
      {5, 0, u"FF00", u"0001", P::kNone},
      {5, 0, u"ff00", u"0001", P::kNone},
      {5, 0, u"0001", u"0001", P::kNone},
      {5, 0, u"ON", u"0001", P::kNone},
      {5, 0, u"on", u"0001", P::kNone},
      {5, 0, u"0000", u"0000", P::kNone},
      {5, 0, u"Off", u"0000", P::kNone},
      {5, 0, u" on ", u"0001", P::kNone},
      {5, 0, u"1", u"", P::kNotANumber},
      {5, 0, u"FF01", u"", P::kNotANumber},
      {5, 0, u"onn", u"", P::kNotANumber},
      {5, 0, u"", u"", P::kEmpty},
      {6, 0, u"00ff", u"00FF", P::kNone},
      {6, 0, u"12", u"0012", P::kNone},
      {6, 0, u"FFFF", u"FFFF", P::kNone},
      {6, 0, u"0", u"0000", P::kNone},
      {6, 0, u"0x12", u"", P::kNotANumber},
      {6, 0, u"xyz", u"", P::kNotANumber},
      {6, 0, u"12G4", u"", P::kNotANumber},
      {6, 0, u"-1", u"", P::kNotANumber},
      {6, 0, u"", u"", P::kEmpty},
      {6, 0, u"  ", u"", P::kEmpty},
      {6, 0, u"10000", u"", P::kOutOfRange},
      {15, 10, u"CD01", u"CD01", P::kNone},
      {15, 8, u"ff", u"ff", P::kNone},
      {15, 10, u"CD", u"", P::kWrongLength},
      {15, 8, u"ff00", u"", P::kWrongLength},
      {15, 8, u"fg", u"", P::kNotANumber},
      {16, 2, u"00010002", u"00010002", P::kNone},
      {16, 3, u"0001", u"0001", P::kNone},
      {16, 4, u"0001000200030004", u"0001000200030004", P::kNone},
      {16, 1, u"FF", u"", P::kWrongLength},
      {16, 3, u"000100020003", u"", P::kWrongLength},
      {16, 3, u"00010002", u"", P::kNotAMultiple},
      {16, 2, u"0001000Z", u"", P::kNotANumber},
      {16, 2, u"", u"", P::kEmpty},
      // Reads write nothing: any text is passed on.
      {3, 1, u"xyz", u"xyz", P::kNone},
  };
  for (const Case& c : cases) {
    // Building std::string from the u16string narrows each character to char, which keeps the
    // trace readable for the ASCII texts in this table.
    SCOPED_TRACE(::testing::Message() << "function " << c.function << " quantity " << c.quantity
                                      << " value " << std::string(c.text.begin(), c.text.end()));
    const WriteValue value = ParseWriteValue(c.function, c.quantity, c.text);
    EXPECT_EQ(value.problem, c.problem);
    EXPECT_EQ(value.data, c.data);
    // The problem text is tied to ok(): empty exactly when the value parsed.
    EXPECT_EQ(WriteValueProblemText(value.problem, c.function, c.quantity).empty(),
              value.ok());
  }
  // The digit count in the message is worked out from the quantity: 10 coils round up to 2 bytes,
  // which is 4 hex digits.
  EXPECT_EQ(WriteValueProblemText(P::kWrongLength, 15, 10),
            u"写入值应为4位十六进制数/The value needs 4 hex digits");
  EXPECT_EQ(WriteValueProblemText(P::kOutOfRange, 6, 0),
            u"写入值超出范围/Value out of range：0000–FFFF");
}

}  // namespace
}  // namespace qelmor
