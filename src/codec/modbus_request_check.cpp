// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/modbus_request_check.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "codec/number_text.h"
#include "codec/typed_number.h"

namespace qelmor {
namespace {

// Register addresses are 16 bits, 0 to 65535.
constexpr int64_t kAddressSpace = 65536;

bool IsReadFunction(int function) {
  return function >= 1 && function <= 4;
}

bool IsKnownFunction(int function) {
  return (function >= 1 && function <= 6) || function == 15 || function == 16;
}

// Strips only spaces and tabs from both ends.
std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

bool AllHexDigits(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return HexDigitValue(c) >= 0; });
}

// `lower` must already be lower case; only ASCII A-Z of `text` are folded, so "FF00" matches
// "ff00" and "On" matches "on".
bool SameLetters(std::u16string_view text, std::u16string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i] >= u'A' && text[i] <= u'Z' ? text[i] - u'A' + u'a' : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// Two hex digits per started byte of 8 coils: 10 coils need 4 digits, 8 need 2, and 0 needs none.
int CoilDataDigits(int quantity) {
  return 2 * ((quantity + 7) / 8);
}

// Every "on" spelling maps to "0001" and every "off" to "0000", the two texts RequestBytes tells
// apart for function 5.
WriteValue CoilState(std::u16string_view text) {
  for (std::u16string_view on : {u"ff00", u"0001", u"on"}) {
    if (SameLetters(text, on)) return {u"0001", WriteValueProblem::kNone};
  }
  for (std::u16string_view off : {u"0000", u"off"}) {
    if (SameLetters(text, off)) return {u"0000", WriteValueProblem::kNone};
  }
  return {{}, WriteValueProblem::kNotANumber};
}

// Accepts 0 to 0xFFFF read in base 16 and writes it as four padded upper-case digits, so "a"
// becomes "000A".
WriteValue OneRegister(std::u16string_view text) {
  const TypedNumber number = ParseTypedNumber(text, 16, 0, 0xFFFF);
  switch (number.problem) {
    case TypedNumberProblem::kNone:
      return {FormatPadded(static_cast<int>(number.value), 4, 16), WriteValueProblem::kNone};
    case TypedNumberProblem::kEmpty:
      return {{}, WriteValueProblem::kEmpty};
    case TypedNumberProblem::kNotANumber:
      return {{}, WriteValueProblem::kNotANumber};
    case TypedNumberProblem::kOutOfRange:
      break;
  }
  return {{}, WriteValueProblem::kOutOfRange};
}

}  // namespace

// A max of 0 marks a function that takes no quantity, and CheckRequest then skips the quantity
// checks.
QuantityRange QuantityLimit(int function) {
  switch (function) {
    case 1:
    case 2:
      return {1, 2000};
    case 3:
    case 4:
      return {1, 125};
    case 15:
      return {1, 1968};
    case 16:
      return {1, 123};
    default:
      return {};
  }
}

RequestProblem CheckRequest(int slave, int function, int address, int quantity) {
  // Codes outside 1-6, 15 and 16 are not checked at all.
  if (!IsKnownFunction(function)) return RequestProblem::kNone;
  if (address < 0 || address >= kAddressSpace) return RequestProblem::kAddressOutOfRange;
  const QuantityRange limit = QuantityLimit(function);
  if (limit.max > 0) {
    if (quantity < limit.min || quantity > limit.max) return RequestProblem::kQuantityOutOfRange;
    // Summed in 64 bits: address 65530 with quantity 6 ends exactly at 65536 and passes, with
    // quantity 10 it reaches 65540 and fails.
    if (int64_t{address} + quantity > kAddressSpace) return RequestProblem::kPastAddressSpace;
  }
  // The broadcast rule comes last, so a range problem is reported first even for slave 0.
  if (slave == 0 && IsReadFunction(function)) return RequestProblem::kBroadcastRead;
  return RequestProblem::kNone;
}

RequestProblem CheckUnitRequest(int unit, int function, int address, int quantity) {
  const RequestProblem problem = CheckRequest(unit, function, address, quantity);
  // Only the broadcast rule is dropped; every range problem is reported as CheckRequest finds it.
  return problem == RequestProblem::kBroadcastRead ? RequestProblem::kNone : problem;
}

std::u16string RequestProblemText(RequestProblem problem, int function) {
  switch (problem) {
    case RequestProblem::kNone:
      break;
    case RequestProblem::kAddressOutOfRange:
      return u"起始地址超出范围/Start address out of range：" + RangeText(0, kAddressSpace - 1, 10);
    case RequestProblem::kQuantityOutOfRange: {
      const QuantityRange limit = QuantityLimit(function);
      return u"数量超出范围/Quantity out of range：" + RangeText(limit.min, limit.max, 10);
    }
    case RequestProblem::kPastAddressSpace:
      return u"起始地址加数量超过65536/Start address plus quantity passes 65536";
    case RequestProblem::kBroadcastRead:
      return u"从站地址0是广播，只能写入/Slave 0 is a broadcast: it takes writes only";
  }
  return {};
}

WriteValue ParseWriteValue(int function, int quantity, std::u16string_view text) {
  text = Trimmed(text);
  if (function != 5 && function != 6 && function != 15 && function != 16) {
    // A function that writes nothing gets its trimmed text back unchecked, even when empty.
    return {std::u16string(text), WriteValueProblem::kNone};
  }
  if (text.empty()) return {{}, WriteValueProblem::kEmpty};
  if (function == 5) return CoilState(text);
  if (function == 6) return OneRegister(text);
  // For 15 and 16 every character must be a hex digit; functions 5 and 6 have already returned
  // with their own parsing.
  if (!AllHexDigits(text)) return {{}, WriteValueProblem::kNotANumber};
  if (function == 15) {
    if (static_cast<int64_t>(text.size()) != CoilDataDigits(quantity)) {
      return {{}, WriteValueProblem::kWrongLength};
    }
    return {std::u16string(text), WriteValueProblem::kNone};
  }
  // For 16, eight digits "00010002" are one value of 2 registers: quantity 6 repeats it 3 times,
  // while quantity 5 gives kNotAMultiple, and six digits give kWrongLength.
  const size_t registers = text.size() / 4;
  if (text.size() % 4 != 0 || (registers != 1 && registers != 2 && registers != 4)) {
    return {{}, WriteValueProblem::kWrongLength};
  }
  if (quantity % static_cast<int>(registers) != 0) return {{}, WriteValueProblem::kNotAMultiple};
  return {std::u16string(text), WriteValueProblem::kNone};
}

std::u16string WriteValueProblemText(WriteValueProblem problem, int function, int quantity) {
  switch (problem) {
    case WriteValueProblem::kNone:
      break;
    case WriteValueProblem::kEmpty:
      return u"缺少写入值/No value to write";
    case WriteValueProblem::kNotANumber:
      if (function == 5) return u"线圈值只能是/A coil is set by：FF00, 0001, on, 0000, off";
      return u"写入值不是十六进制数/The value is not hex digits";
    case WriteValueProblem::kOutOfRange:
      return u"写入值超出范围/Value out of range：" + RangeText(0, 0xFFFF, 16, 4);
    case WriteValueProblem::kWrongLength:
      if (function == 15) {
        // The count is plain ASCII digits, so each char widens to the same char16_t.
        const std::string count = std::to_string(CoilDataDigits(quantity));
        const std::u16string digits(count.begin(), count.end());
        return u"写入值应为" + digits + u"位十六进制数/The value needs " + digits +
               u" hex digits";
      }
      return u"写入值应为4、8或16位十六进制数/The value needs 4, 8 or 16 hex digits";
    case WriteValueProblem::kNotAMultiple:
      return u"数量不是值的寄存器数的整数倍/The quantity is not a whole number of values";
  }
  return {};
}

}  // namespace qelmor
