// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/register_table_text.h"

#include "codec/modbus_request_check.h"
#include "codec/utf8.h"

namespace qelmor {
namespace {

std::u16string Number(int64_t n) {
  return FromUtf8(std::to_string(n));
}

// Names only read functions 1 to 4; any other code gives empty text, and the heading shows no area
// name.
std::u16string_view AreaName(int function) {
  switch (function) {
    case 1:
      return u"01 线圈/Coils";
    case 2:
      return u"02 离散输入/Discrete inputs";
    case 3:
      return u"03 保持寄存器/Holding registers";
    case 4:
      return u"04 输入寄存器/Input registers";
    default:
      return u"";
  }
}

// One address for a single register, first–last for more: first 10, count 3 gives 10–12, each as
// ShownAddressText shows it.
std::u16string AddressRange(int function, int first, int count, bool one_based) {
  std::u16string text = ShownAddressText(function, first, one_based);
  if (count > 1) text += u"–" + ShownAddressText(function, first + count - 1, one_based);
  return text;
}

// The last two decimal digits with a leading zero: 7 gives 07, 123 gives 23.
std::u16string TwoDigits(int64_t n) {
  return std::u16string(1, static_cast<char16_t>(u'0' + n / 10 % 10)) +
         static_cast<char16_t>(u'0' + n % 10);
}

}  // namespace

std::u16string PollHeading(const Poll& poll, size_t index, bool one_based) {
  // An unnamed poll is called by its place counted from 1: index 0 gives Poll 1.
  std::u16string text = poll.name.empty() ? u"轮询/Poll " + Number(int64_t(index) + 1) : poll.name;
  text += u" — 从站/Slave " + Number(poll.slave) + u" · ";
  text += AreaName(poll.function);
  text += u" " + AddressRange(poll.function, poll.start, poll.quantity, one_based);
  text += u" · " + Number(poll.period_ms) + u" ms";
  if (!poll.enabled) text += u" (停用/off)";
  return text;
}

std::u16string PollStatusText(const PollStatus& status, std::u16string_view last_reply_clock) {
  std::u16string text = u"正常/Good " + Number(status.good) + u" · 无回复/No reply " +
                        Number(status.no_reply) + u" · 异常/Exception " + Number(status.exception) +
                        u" · 错误回复/Bad reply " + Number(status.bad);
  if (!last_reply_clock.empty()) {
    text += u" · 上次回复/Last reply ";
    text += last_reply_clock;
  }
  if (status.late) text += u" · 滞后/Late " + Number(status.lag.count()) + u" ms";
  // Outcome text only after an outcome other than good, so a good poll's line shows counts and
  // times alone.
  if (status.last != PollOutcome::kNone && status.last != PollOutcome::kGood) {
    text += u" · " + PollOutcomeText(status.last, status.last_check);
  }
  return text;
}

std::u16string PollProblemText(const PollCheck& check, const Poll& poll) {
  // Rows count from 1 in the text; only the row problems use it.
  const std::u16string row =
      u"第" + Number(int64_t(check.row) + 1) + u"行/Row " + Number(int64_t(check.row) + 1) + u"：";
  switch (check.problem) {
    case PollProblem::kNone:
      return {};
    case PollProblem::kNotARead:
      return u"功能码须为1至4/The function must be 1 to 4 (a read)";
    case PollProblem::kBadSlave:
      return u"从站地址须为1至247/The slave must be 1 to 247";
    case PollProblem::kBadRequest:
      return RequestProblemText(check.request, poll.function);
    case PollProblem::kBadPeriod:
      return u"周期须为" + Number(kMinPollPeriodMs) + u"至" + Number(kMaxPollPeriodMs) +
             u" ms/The period must be " + Number(kMinPollPeriodMs) + u" to " +
             Number(kMaxPollPeriodMs) + u" ms";
    case PollProblem::kRowOutside:
      return row + u"寄存器不全在轮询的范围内/its registers are not all within the poll's " +
             Number(poll.start) + u"–" + Number(int64_t(poll.start) + poll.quantity - 1);
    case PollProblem::kRowFormat:
      // Any format problem other than a bad scale gets the width message.
      return row + (CheckValueFormat(poll.rows[check.row].format) == ValueFormatProblem::kBadScale
                        ? u"比例须为非零的数，偏移须为数/the scale must be a number other than "
                          u"0, the offset a number"
                        : u"十六进制和二进制占1、2或4个寄存器，文本占1至125个/hex and binary "
                          u"take 1, 2 or 4 registers, text 1 to 125");
    case PollProblem::kRowKind:
      return row + (ReadsBits(poll) ? u"线圈和输入的行须为位/a coil or input row must be a bit"
                                    : u"位只用于线圈和输入/a bit is for coils and inputs");
  }
  // Reached only for a value outside the enumeration.
  return {};
}

// Turns a steady time into time of day: day_now (ms into the day) less how long ago the reply was,
// wrapped into one day. day_now 1000, reply 3000 ms ago: -2000 becomes 86 398 000, shown
// 23:59:58.000.
std::u16string ClockTextOf(std::chrono::steady_clock::time_point reply,
                           std::chrono::steady_clock::time_point steady_now,
                           std::chrono::milliseconds day_now) {
  using std::chrono::milliseconds;
  constexpr int64_t kDay = 86'400'000;
  const int64_t ago = std::chrono::duration_cast<milliseconds>(steady_now - reply).count();
  const int64_t at = (((day_now.count() - ago) % kDay) + kDay) % kDay;
  const int64_t ms = at % 1000;
  // Milliseconds in three digits: the tens through TwoDigits, then the units.
  std::u16string text = TwoDigits(at / 3'600'000) + u":" + TwoDigits(at / 60'000 % 60) + u":" +
                        TwoDigits(at / 1000 % 60) + u"." + TwoDigits(ms / 10) +
                        static_cast<char16_t>(u'0' + ms % 10);
  return text;
}

RowCells RowCellTexts(const Poll& poll, const PollRow& row, std::span<const uint16_t> values,
                      bool one_based) {
  // The address span follows the format's register width, so a two-register value shows as
  // first–last.
  const RowText shown = RowValueText(poll, row, values);
  return {AddressRange(poll.function, row.address, RegisterWidth(row.format), one_based), row.name,
          shown.value, shown.raw};
}

// Suggests the row after the last: its address plus its width, or poll.start when there are none.
// Past the poll's range it repeats the last address: start 0, quantity 10, last at 8 with width 2
// gives 10, so 8.
PollRow NextRow(const Poll& poll) {
  PollRow row;
  row.address = poll.start;
  if (!poll.rows.empty()) {
    const PollRow& last = poll.rows.back();
    row.address = last.address + RegisterWidth(last.format);
    if (row.address >= poll.start + poll.quantity) row.address = last.address;
  }
  // A coil or input poll starts its row as a bit, the kind kRowKind asks for.
  if (ReadsBits(poll)) row.format.type = ValueType::kBit;
  return row;
}

}  // namespace qelmor
