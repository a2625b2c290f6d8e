// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/row_write.h"

#include "codec/modbus_frame.h"
#include "codec/modbus_reply.h"

namespace qelmor {
namespace {

void PutWord(std::vector<uint8_t>& bytes, int word) {
  // The high byte goes first. Only the low 16 bits of `word` reach the bytes.
  bytes.push_back(static_cast<uint8_t>(word >> 8));
  bytes.push_back(static_cast<uint8_t>(word));
}

}  // namespace

bool RowWritable(const Poll& poll) {
  return poll.function == 1 || poll.function == 3;
}

std::u16string ReadOnlyText(const Poll& poll) {
  switch (poll.function) {
    case 2:
      return u"离散输入是只读的，不能写/Discrete inputs are read-only and cannot be written";
    case 4:
      return u"输入寄存器是只读的，不能写/Input registers are read-only and cannot be written";
    default:
      return {};
  }
}

std::vector<uint8_t> RowWriteRequest(const Poll& poll, const PollRow& row,
                                     std::span<const uint16_t> words) {
  // An empty `words` gives an empty request, just as an unwritable poll does.
  if (!RowWritable(poll) || words.empty()) return {};
  std::vector<uint8_t> request{static_cast<uint8_t>(poll.slave)};
  if (poll.function == 1) {
    request.push_back(5);
    PutWord(request, row.address);
    // A coil uses only the first word: any nonzero value switches it on (0xFF00), and 0 switches
    // it off.
    PutWord(request, words[0] != 0 ? 0xFF00 : 0x0000);
  } else if (words.size() == 1 && !poll.write_multiple) {
    request.push_back(6);
    PutWord(request, row.address);
    PutWord(request, words[0]);
  } else {
    request.push_back(16);
    PutWord(request, row.address);
    PutWord(request, static_cast<int>(words.size()));
    // The byte count is two per register: 2 words give a quantity of 2 and a byte count of 4.
    request.push_back(static_cast<uint8_t>(words.size() * 2));
    for (uint16_t word : words) PutWord(request, word);
  }
  // Two bytes are reserved at the end for the CRC. AppendCrc is given the length of the frame
  // before them.
  request.resize(request.size() + 2);
  AppendCrc(request.data(), static_cast<uint16_t>(request.size() - 2));
  return request;
}

WriteOutcome JudgeWrite(std::span<const uint8_t> request, const PollAnswer& answer) {
  // Only a reply goes on to a check of its content; every other line outcome maps straight to a
  // message.
  switch (answer.line) {
    case PollAnswer::Line::kReply:
      break;
    case PollAnswer::Line::kNoReply:
      return {false, u"无回复：值可能没有写入/No reply: the value may not have been written"};
    case PollAnswer::Line::kWriteFailed:
      return {false, u"发送失败/Transmission failed"};
    case PollAnswer::Line::kDeviceGone:
      return {false, u"设备已断开/The device has gone"};
    case PollAnswer::Line::kClosed:
      return {false, u"串口已关闭/The port is closed"};
  }
  // The request is read back to learn which function, address and value or quantity the
  // acknowledgement must echo.
  const std::optional<ModbusRequestHead> head = RecogniseRequest(request);
  if (!head) return {false, u"不是写请求/Not a write request"};
  const ReplyCheck check = CheckAnswer(*head, answer);
  if (check.verdict == ReplyVerdict::kGood) return {true, {}};
  return {false, ReplyCheckText(check)};
}

}  // namespace qelmor
