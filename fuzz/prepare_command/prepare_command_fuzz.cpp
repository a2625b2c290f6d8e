// SPDX-License-Identifier: GPL-3.0-or-later
// PlanDialog / PrepareCommand on any record and any answers. Input: protocol,
// level, dialog kind and baud index as one byte each, slave address, function
// code, start address and quantity as 32-bit little-endian integers, then the
// texts command, params, value, radix, answered value, answered code and new
// address in UTF-8, separated by 0x00.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "codec/utf8.h"
#include "library/option_list.h"
#include "library/prepare_command.h"

namespace {
int32_t Int32At(const uint8_t* data, size_t size, size_t at) {
  uint32_t value = 0;
  for (size_t k = 0; k < 4; ++k) {
    if (at + k < size) value |= uint32_t{data[at + k]} << (8 * k);
  }
  return static_cast<int32_t>(value);
}

bool IsLowerHex(const std::u16string& text) {
  for (char16_t c : text) {
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 20) return 0;
  qelmor::LibraryRecord record;
  record.id = 1;
  record.protocol = data[0] % 4;
  record.level = data[1] % 5;
  record.dialog_kind = data[2] % 5;
  const int baud_index = static_cast<int8_t>(data[3]);
  const int slave = Int32At(data, size, 4);
  record.function_code = Int32At(data, size, 8) & 0x1F;
  record.start_address = Int32At(data, size, 12);
  record.quantity = Int32At(data, size, 16) & 0x3FF;

  std::vector<std::u16string> texts;
  std::string_view rest(reinterpret_cast<const char*>(data) + 20, size - 20);
  while (texts.size() < 7) {
    const size_t end = rest.find('\0');
    texts.push_back(qelmor::FromUtf8(rest.substr(0, end)));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  record.command = texts[0];
  record.params = texts[1];
  record.value = texts[2];
  record.radix = texts[3];
  qelmor::DialogAnswer answer;
  answer.value = texts[4];
  answer.choice = texts[5];
  answer.new_address = texts[6];
  answer.baud_index = baud_index;

  const qelmor::DialogPlan plan = qelmor::PlanDialog(record);
  qelmor::SplitOptionList(plan.options);
  const qelmor::PreparedCommand prepared = qelmor::PrepareCommand(record, slave, answer);
  using Kind = qelmor::PreparedCommand::Kind;
  if (!plan.prepares && prepared.kind != Kind::Nothing) std::abort();
  // A refusal prepares nothing, and no request carries an address outside a byte.
  if (!prepared.refusal.empty() && (prepared.kind != Kind::Nothing || prepared.request)) {
    std::abort();
  }
  if (prepared.request && (slave < 0 || slave > 0xFF)) std::abort();
  if (prepared.kind == Kind::Character && prepared.command.find(u"**") != std::u16string::npos) {
    std::abort();  // every slave-address placeholder is filled
  }
  if (prepared.kind == Kind::Modbus) {
    if (prepared.reply_format < 0 || prepared.reply_format > 9) std::abort();
    const int type = qelmor::DataTypeDigit(record.params);
    if (prepared.request.has_value() != (type <= 4 || type == 9)) std::abort();
    static const size_t kDigits[] = {4, 6, 8, 8, 16};
    if (prepared.request && type <= 4 &&
        (prepared.request->data.size() != kDigits[type] || !IsLowerHex(prepared.request->data))) {
      std::abort();
    }
  }
  return 0;
}
