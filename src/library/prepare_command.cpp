// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/prepare_command.h"

#include <cstdint>
#include <iterator>

#include "codec/modbus_frame.h"
#include "codec/number_text.h"

namespace qelmor {
namespace {

int Digit(char16_t c) {
  return c >= u'0' && c <= u'9' ? c - u'0' : 0;
}

bool IsDecimal(const std::u16string& radix) {
  return radix == u"10进制";
}

// Signed 64-bit decimal text: leading white space, an optional sign, digits up
// to the first other character; out-of-range values stop at the nearest limit.
int64_t ParseInt64Decimal(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    const uint64_t digit = static_cast<uint64_t>(text[i] - u'0');
    magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
  }
  return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

std::u16string PutCharCommand(const std::u16string& text, int slave_address) {
  return ReplaceAll(text, u"**", ByteToHex2(slave_address));
}

PreparedCommand PutModbusCommand(const LibraryRecord& record, int slave_address,
                                 const std::u16string& value) {
  PreparedCommand prepared;
  prepared.kind = PreparedCommand::Kind::Modbus;
  prepared.reply_format = ReplyFormatDigit(record.params);
  std::optional<std::u16string> data =
      ModbusDataText(DataTypeDigit(record.params), value, record.radix);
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
  const std::u16string old_value = TextBetweenPair(record.params, u"[]");
  return ReplaceAll(record.params, u"[" + old_value + u"]", u"[" + entered + u"]");
}

}  // namespace

const LibraryRecord* FindRecord(const std::vector<LibraryRecord>& records, int id) {
  if (id < 1 || static_cast<size_t>(id) > records.size()) return nullptr;
  return &records[static_cast<size_t>(id) - 1];
}

bool LabelShowsWhole(const std::u16string& params) {
  const size_t open = params.find(u'(');
  if (open == std::u16string::npos) return true;
  const size_t close = params.find(u')');
  if (close == std::u16string::npos || close < open) return false;
  if (params.find(u'(', open + 1) < close) return false;
  // Another ')' before the value or option section ended the label too early.
  const size_t section = params.find_first_of(u"[{", close);
  return params.find(u')', close + 1) >= section;
}

DialogPlan PlanDialog(const LibraryRecord& record) {
  DialogPlan plan;
  if (record.level != 3) return plan;
  const bool character = record.protocol == 1;
  if (!character && record.protocol != 2) return plan;
  switch (record.dialog_kind) {
    case 0:
      plan.prepares = true;
      break;
    case 1:
      plan.prepares = character;
      plan.dialog = LibraryDialog::AddressAndBaud;
      break;
    case 2:
      plan.prepares = true;
      plan.dialog = LibraryDialog::Value;
      plan.label = TextBetweenPair(record.params, u"()");
      plan.value = TextBetweenPair(record.params, u"[]");
      break;
    case 3:
      plan.prepares = true;
      plan.dialog = LibraryDialog::Choice;
      plan.label = TextBetweenPair(record.params, u"()");
      plan.options = TextBetweenPair(record.params, u"{}");
      break;
    default:
      break;
  }
  if (!plan.prepares) plan.dialog = LibraryDialog::None;
  return plan;
}

PreparedCommand PrepareCommand(const LibraryRecord& record, int slave_address,
                               const DialogAnswer& answer) {
  if (!PlanDialog(record).prepares) return {};

  if (record.protocol == 1) {
    std::u16string text = record.command;
    std::optional<std::u16string> params;
    switch (record.dialog_kind) {
      case 1:
        text = ReplaceAll(text, u"*E", PadAddress(answer.new_address));
        text = ReplaceAll(text, u"*C", BaudRateCode(answer.baud_index));
        break;
      case 2:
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
    prepared.kind = PreparedCommand::Kind::Character;
    prepared.command = PutCharCommand(text, slave_address);
    prepared.params = std::move(params);
    return prepared;
  }

  switch (record.dialog_kind) {
    case 2: {
      PreparedCommand prepared = PutModbusCommand(record, slave_address, answer.value);
      prepared.params = UpdatedParams(record, answer.value);
      return prepared;
    }
    case 3:
      return PutModbusCommand(record, slave_address, answer.choice);
    default:
      return PutModbusCommand(record, slave_address, record.value);
  }
}

std::u16string ReplaceAll(std::u16string text, const std::u16string& from,
                          const std::u16string& to) {
  if (from.empty()) return text;
  std::u16string out;
  size_t start = 0;
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, start)) {
    out.append(text, start, at - start);
    out += to;
    start = at + from.size();
  }
  out.append(text, start, std::u16string::npos);
  return out;
}

std::u16string BaudRateCode(int index) {
  static const char16_t* const kCodes[] = {u"04", u"05", u"06", u"07", u"08", u"09", u"0A"};
  if (index < 0 || index >= static_cast<int>(std::size(kCodes))) return {};
  return kCodes[index];
}

std::u16string PadAddress(const std::u16string& address) {
  const std::u16string padded = u"00" + address;
  return padded.substr(padded.size() - 2);
}

int DataTypeDigit(const std::u16string& params) {
  return params.empty() ? 0 : Digit(params.front());
}

int ReplyFormatDigit(const std::u16string& params) {
  return params.empty() ? 0 : Digit(params.back());
}

std::optional<std::u16string> ModbusDataText(int data_type, const std::u16string& value,
                                             const std::u16string& radix) {
  bool ok = true;  // an illegal digit gives 0; nothing on this path checks values
  const int base = IsDecimal(radix) ? 10 : 16;
  switch (data_type) {
    case 0:
      return Int16ToHex(ParseNumber(value, base, ok));
    case 1:
      return Int24ToHex(ParseNumber(value, base, ok));
    case 2:
      return UInt32ToHex(static_cast<uint32_t>(ParseNumber(value, base, ok)));
    case 3:
      return FloatToHex(value);
    case 4:
      return UInt64ToHex(IsDecimal(radix) ? static_cast<uint64_t>(ParseInt64Decimal(value))
                                          : ParseNumber64(value, 16, ok));
    case 9:
      return value;
    default:
      return std::nullopt;
  }
}

}  // namespace qelmor
