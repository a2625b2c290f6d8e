// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/prepare_command.h"

#include <bit>
#include <cstdint>
#include <iterator>

#include "codec/modbus_frame.h"
#include "codec/number_text.h"
#include "codec/text_between.h"
#include "codec/typed_float.h"
#include "codec/typed_number.h"
#include "codec/typed_number_refusal.h"

namespace qelmor {
namespace {

int Digit(char16_t c) {
  // Anything that is not an ASCII digit counts as 0.
  return c >= u'0' && c <= u'9' ? c - u'0' : 0;
}

bool IsDecimal(const std::u16string& radix) {
  // Only this exact radix text is decimal; anything else, empty included, is taken as hexadecimal.
  return radix == u"10进制";
}

bool IsAddressValid(int slave_address) {
  return slave_address >= 0 && slave_address <= 0xFF;
}

std::u16string AddressRange() {
  return RangeText(0, 0xFF, 16, 2);
}

std::u16string SlaveAddressRefusal() {
  // The same refusal in Chinese and then in English, both naming the address range.
  return u"从机地址无效：有效范围是 " + AddressRange() + u"/Slave ID not valid: valid range " +
         AddressRange();
}

// The range a data type takes in a radix; a decimal 16 or 24-bit value may
// be typed signed or unsigned, a 32-bit one is a signed LONG.
struct IntegerRange {
  int64_t min, max;
  // 0 in decimal, where no fixed width applies.
  int hex_digits;
};

// Data types 0, 1 and 2 in either radix, 4 in decimal.
IntegerRange RangeOf(int data_type, bool decimal) {
  // Decimal type 0 takes -32768 to 65535, so both the signed and the unsigned 16-bit forms fit.
  // Hex type 0 takes 0 to FFFF in 4 digits. Decimal type 1 takes -8388608 to 16777215. The default
  // case puts no limit beyond int64.
  switch (data_type) {
    case 0:
      return decimal ? IntegerRange{INT16_MIN, UINT16_MAX, 0} : IntegerRange{0, UINT16_MAX, 4};
    case 1:
      return decimal ? IntegerRange{-(int64_t{1} << 23), (int64_t{1} << 24) - 1, 0}
                     : IntegerRange{0, (int64_t{1} << 24) - 1, 6};
    case 2:
      return decimal ? IntegerRange{INT32_MIN, INT32_MAX, 0} : IntegerRange{0, UINT32_MAX, 8};
    default:
      return IntegerRange{INT64_MIN, INT64_MAX, 0};
  }
}

DataText Refused(TypedNumberProblem problem, const std::u16string& range) {
  // No data, only the refusal text for the problem and the range.
  return {std::nullopt, TypedNumberRefusal(problem, range)};
}

std::u16string PutCharCommand(const std::u16string& text, int slave_address) {
  // Every "**" becomes the two hex digits of the address.
  return ReplaceAll(text, u"**", ByteToHex2(slave_address));
}

PreparedCommand PutModbusCommand(const LibraryRecord& record, int slave_address,
                                 const std::u16string& value) {
  PreparedCommand prepared;
  // The data type is the first digit of params, and the value is read in the record's radix.
  DataText text = ModbusDataText(DataTypeDigit(record.params), value, record.radix);
  if (!text.refusal.empty()) {
    prepared.refusal = std::move(text.refusal);
    return prepared;
  }
  std::optional<std::u16string>& data = text.data;
  // The request carries the slave address.
  if (data && !IsAddressValid(slave_address)) {
    prepared.refusal = SlaveAddressRefusal();
    return prepared;
  }
  prepared.kind = PreparedCommand::Kind::Modbus;
  prepared.reply_format = ReplyFormatDigit(record.params);
  // With no data, for example with an unknown data type, the result is still Modbus and keeps its
  // reply format, but carries no request.
  if (data) {
    ModbusRequest request;
    request.slave = slave_address;
    request.function = record.function_code;
    request.address = record.start_address;
    request.quantity = record.quantity;
    request.data = std::move(*data);
    BuildRequest(request.frame, request.slave, request.function, request.address, request.quantity,
                 request.data, request.radix);
    prepared.request = std::move(request);
  }
  return prepared;
}

// The value dialog's answer replaces "[old]" by "[new]" in the record's params.
std::u16string UpdatedParams(const LibraryRecord& record, const std::u16string& entered) {
  // With old value 10 and entry 25, every "[10]" in params becomes "[25]".
  const std::u16string old_value = TextBetweenPair(record.params, u"[]");
  return ReplaceAll(record.params, u"[" + old_value + u"]", u"[" + entered + u"]");
}

}  // namespace

const LibraryRecord* FindRecord(const std::vector<LibraryRecord>& records, int id) {
  // `id` is taken as the 1-based position; the record there is returned without comparing its own
  // id field.
  if (id < 1 || static_cast<size_t>(id) > records.size()) return nullptr;
  return &records[static_cast<size_t>(id) - 1];
}

bool LabelShowsWhole(const std::u16string& params) {
  const size_t open = params.find(u'(');
  // Without a "(" there is no label section to cut, so the label shows whole.
  if (open == std::u16string::npos) return true;
  const size_t close = params.find(u')');
  if (close == std::u16string::npos || close < open) return false;
  // find gives npos when no second "(" exists, and npos is never below close.
  if (params.find(u'(', open + 1) < close) return false;
  // Another ')' before the value or option section ended the label too early.
  const size_t section = params.find_first_of(u"[{", close);
  // With no "[" or "{" after the label, section is npos, so any later ")" fails: "(a)b)" is false,
  // while "(a)[1])" is true.
  return params.find(u')', close + 1) >= section;
}

DialogPlan PlanDialog(const LibraryRecord& record) {
  DialogPlan plan;
  // Only level-3 records of protocol 1 or 2 can prepare a command.
  if (record.level != 3) return plan;
  const bool character = record.protocol == 1;
  if (!character && record.protocol != 2) return plan;
  switch (record.dialog_kind) {
    case 0:
      plan.prepares = true;
      break;
    case 1:
      // The address-and-baud dialog exists only for character records; a Modbus record of kind 1
      // prepares nothing.
      plan.prepares = character;
      plan.dialog = LibraryDialog::kAddressAndBaud;
      break;
    case 2:
      plan.prepares = true;
      plan.dialog = LibraryDialog::kValue;
      plan.label = TextBetweenPair(record.params, u"()");
      plan.value = TextBetweenPair(record.params, u"[]");
      break;
    case 3:
      plan.prepares = true;
      plan.dialog = LibraryDialog::kChoice;
      plan.label = TextBetweenPair(record.params, u"()");
      plan.options = TextBetweenPair(record.params, u"{}");
      break;
    default:
      break;
  }
  // A record that prepares nothing, including one of an unknown kind, shows no dialog either.
  if (!plan.prepares) plan.dialog = LibraryDialog::kNone;
  return plan;
}

PreparedCommand PrepareCommand(const LibraryRecord& record, int slave_address,
                               const DialogAnswer& answer) {
  // The same gate as PlanDialog; a record it rejects gets a default, empty result.
  if (!PlanDialog(record).prepares) return {};

  if (record.protocol == 1) {
    std::u16string text = record.command;
    std::optional<std::u16string> params;
    switch (record.dialog_kind) {
      case 1: {
        // The new address must be hex 0 to FF and is padded to two digits; otherwise the whole
        // command is refused.
        const std::optional<std::u16string> address = PadAddress(answer.new_address);
        if (!address) {
          PreparedCommand refused;
          refused.refusal = NewAddressProblem(answer.new_address);
          return refused;
        }
        text = ReplaceAll(text, u"*E", *address);
        // A baud index out of range puts empty text in place of "*C".
        text = ReplaceAll(text, u"*C", BaudRateCode(answer.baud_index));
        break;
      }
      case 2:
        // Character values go in exactly as typed, without any number check.
        text = ReplaceAll(text, u"*E", answer.value);
        params = UpdatedParams(record, answer.value);
        break;
      case 3:
        text = ReplaceAll(text, u"*C", answer.choice);
        break;
      default:
        break;
    }
    PreparedCommand prepared;
    // Only a command that carries the slave address needs a valid one.
    if (text.find(u"**") != std::u16string::npos && !IsAddressValid(slave_address)) {
      prepared.refusal = SlaveAddressRefusal();
      return prepared;
    }
    prepared.kind = PreparedCommand::Kind::Character;
    prepared.command = PutCharCommand(text, slave_address);
    prepared.params = std::move(params);
    return prepared;
  }

  switch (record.dialog_kind) {
    case 2: {
      PreparedCommand prepared = PutModbusCommand(record, slave_address, answer.value);
      // Params take the new value only when the value was accepted.
      if (prepared.refusal.empty()) prepared.params = UpdatedParams(record, answer.value);
      return prepared;
    }
    case 3:
      // The chosen code is encoded like a typed value of the record's data type.
      return PutModbusCommand(record, slave_address, answer.choice);
    default: {
      // A record without a value (a read) has no data to ask for: its data is 0.
      const bool no_value = record.value.empty() && DataTypeDigit(record.params) != 9;
      return PutModbusCommand(record, slave_address, no_value ? u"0" : record.value);
    }
  }
}

std::u16string ReplaceAll(std::u16string text, const std::u16string& from,
                          const std::u16string& to) {
  // An empty pattern would match everywhere, so the text comes back unchanged.
  if (from.empty()) return text;
  std::u16string out;
  size_t start = 0;
  // The search resumes after each match, so inserted text is never rescanned: "***" with "**"
  // replaced changes the first two stars and keeps the third.
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, start)) {
    out.append(text, start, at - start);
    out += to;
    start = at + from.size();
  }
  out.append(text, start, std::u16string::npos);
  return out;
}

std::u16string BaudRateCode(int index) {
  // Indexes 0 to 6 map in order to "04" through "0A"; any other index gives empty text.
  static const char16_t* const kCodes[] = {u"04", u"05", u"06", u"07", u"08", u"09", u"0A"};
  if (index < 0 || index >= static_cast<int>(std::size(kCodes))) return {};
  return kCodes[index];
}

std::optional<std::u16string> PadAddress(const std::u16string& address) {
  // The digits are trimmed of spaces and tabs and left-padded: "A" gives "0A", and "00F" gives
  // "0F".
  if (!ParseTypedNumber(address, 16, 0, 0xFF).ok()) return std::nullopt;
  // At most FF: any digit before the last two is a 0.
  const size_t first = address.find_first_not_of(u" \t");
  const size_t last = address.find_last_not_of(u" \t");
  const std::u16string padded = u"00" + address.substr(first, last + 1 - first);
  return padded.substr(padded.size() - 2);
}

std::u16string NewAddressProblem(const std::u16string& new_address) {
  // Uses the same parse and range as PadAddress, so the refusal names exactly the problem that
  // made PadAddress fail.
  return TypedNumberRefusal(ParseTypedNumber(new_address, 16, 0, 0xFF).problem, AddressRange());
}

std::u16string ModbusValueProblem(const LibraryRecord& record, const std::u16string& value) {
  return ModbusDataText(DataTypeDigit(record.params), value, record.radix).refusal;
}

int DataTypeDigit(const std::u16string& params) {
  // For params "2(Gain)[10]1" the data type is 2 and the reply format 1; empty params give 0 for
  // both.
  return params.empty() ? 0 : Digit(params.front());
}

int ReplyFormatDigit(const std::u16string& params) {
  return params.empty() ? 0 : Digit(params.back());
}

DataText ModbusDataText(int data_type, const std::u16string& value, const std::u16string& radix) {
  const bool decimal = IsDecimal(radix);
  switch (data_type) {
    // Types 0, 1, 2 and 4 are integers, 3 is a float, and 9 is raw text. Any other type gives
    // neither data nor refusal, which PutModbusCommand turns into a command without a request.
    case 0:
    case 1:
    case 2:
    case 4: {
      if (data_type == 4 && !decimal) {
        // Hexadecimal 64-bit text is the value's bits.
        const TypedUnsigned number = ParseTypedUnsigned(value, 16, UINT64_MAX);
        if (!number.ok()) {
          return Refused(number.problem, u"0000000000000000–FFFFFFFFFFFFFFFF");
        }
        return {UInt64ToHex(number.value), {}};
      }
      const IntegerRange range = RangeOf(data_type, decimal);
      const int base = decimal ? 10 : 16;
      const TypedNumber number = ParseTypedNumber(value, base, range.min, range.max);
      if (!number.ok()) {
        // The refusal names the range in the same radix the value was typed in.
        return Refused(number.problem, RangeText(range.min, range.max, base, range.hex_digits));
      }
      switch (data_type) {
        case 0:
          return {Int16ToHex(static_cast<int>(number.value)), {}};
        case 1:
          return {Int24ToHex(static_cast<int>(number.value)), {}};
        case 2:
          // A negative decimal becomes its two's-complement bits, so -1 gives FFFFFFFF.
          return {UInt32ToHex(static_cast<uint32_t>(number.value)), {}};
        default:
          // Decimal type 4 casts from int64 the same way, so -1 gives all ones.
          return {UInt64ToHex(static_cast<uint64_t>(number.value)), {}};
      }
    }
    case 3: {
      const TypedFloat number = ParseTypedFloat(value);
      if (!number.ok()) return Refused(number.problem, TypedFloatRange());
      // The float's IEEE single bits, so 1.0 gives 3F800000.
      return {UInt32ToHex(std::bit_cast<uint32_t>(number.value)), {}};
    }
    case 9:
      // Type 9 sends the value exactly as written, without any check.
      return {value, {}};
    default:
      return {};
  }
}

}  // namespace qelmor
