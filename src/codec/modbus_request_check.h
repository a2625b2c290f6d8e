// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a Modbus request may ask before it is built and sent: the protocol's
// quantity limits, the 64 Ki address space, no read from the broadcast
// address, and a write's value read strictly from the text a user typed.

#include <string>
#include <string_view>

namespace qelmor {

// The first limit a request breaks.
enum class RequestProblem {
  kNone,
  kAddressOutOfRange,   // start address outside 0-65535
  kQuantityOutOfRange,  // see QuantityLimit
  kPastAddressSpace,    // address + quantity beyond 65536
  kBroadcastRead,       // slave 0 with a read: every device would answer at once
};

struct QuantityRange {
  int min = 0;
  int max = 0;
};

// Reads 1-2000 bits or 1-125 registers, writes 1-1968 bits or 1-123
// registers: what one frame of 256 bytes can carry. {0, 0} for 5 and 6,
// which take no quantity, and for codes that are not built.
QuantityRange QuantityLimit(int function);

// For the functions 1-6, 15 and 16; kNone for any other code (nothing is
// built for it).
RequestProblem CheckRequest(int slave, int function, int address, int quantity);
// The same for a Modbus TCP server's unit id: unit 0 is no broadcast there
// (gateways and servers answer it), so it may be read.
RequestProblem CheckUnitRequest(int unit, int function, int address, int quantity);

// "数量超出范围/Quantity out of range：1–125" and the like; empty for kNone.
std::u16string RequestProblemText(RequestProblem problem, int function);

enum class WriteValueProblem {
  kNone,
  kEmpty,         // no value given
  kNotANumber,    // a character that is not a hex digit (or not a coil state)
  kOutOfRange,    // more than FFFF for one register
  kWrongLength,   // 15: not two digits a coil byte; 16: not 4, 8 or 16 digits
  kNotAMultiple,  // 16: the quantity is not a whole number of the value's registers
};

struct WriteValue {
  // The data text RequestBytes takes: 5 "0001" or "0000", 6 four digits,
  // 15 and 16 the digits as given.
  std::u16string data;
  WriteValueProblem problem = WriteValueProblem::kNone;
  bool ok() const { return problem == WriteValueProblem::kNone; }
};

// The value of a write as typed (hex digits, blanks around it ignored):
// 5 on as "FF00", "0001" or "on", off as "0000" or "off" (any case);
// 6 one register, 1-4 digits; 15 two digits for every 8 coils of `quantity`;
// 16 one value of 1, 2 or 4 registers (4, 8 or 16 digits) repeated over
// `quantity`. Functions that write nothing take any text and give it back.
WriteValue ParseWriteValue(int function, int quantity, std::u16string_view text);

// "线圈值只能是/A coil is set by：FF00, 0001, on, 0000, off" and the like;
// empty for kNone.
std::u16string WriteValueProblemText(WriteValueProblem problem, int function, int quantity);

}  // namespace qelmor
