// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/scan_plan.h"

#include <algorithm>
#include <cctype>

#include "codec/typed_number.h"
#include "codec/utf8.h"
#include "serial/serial_port.h"

namespace qelmor {
namespace {

std::string_view Trimmed(std::string_view text) {
  // isspace needs the cast because a byte above 127 in a plain char may be negative, which isspace
  // does not accept.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

// The comma-separated pieces; an empty piece (",," or a trailing comma) is
// kept so that it is refused.
std::vector<std::string_view> Pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  // A text of spaces alone yields no pieces, which callers refuse as empty.
  if (Trimmed(text).empty()) return pieces;
  for (;;) {
    const size_t comma = text.find(',');
    // substr(0, npos) takes the rest of the text, so "1,,3" gives "1", "" and "3", and the empty
    // piece is then refused.
    pieces.push_back(Trimmed(text.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return pieces;
}

ScanListError Refuse(ScanListProblem problem, std::string_view piece) {
  return {problem, std::string(piece)};
}

ScanListProblem ProblemOf(TypedNumberProblem problem) {
  // Every problem except out of range is reported as not a number.
  return problem == TypedNumberProblem::kOutOfRange ? ScanListProblem::kOutOfRange
                                                    : ScanListProblem::kNotANumber;
}

TypedNumber ReadId(std::string_view text) {
  // Ids are read in base 10 and bounded to 1–247.
  return ParseTypedNumber(FromUtf8(std::string(text)), 10, kScanFirstId, kScanLastId);
}

template <typename T>
void AddOnce(std::vector<T>& list, const T& value) {
  // A linear search keeps the first occurrence and the order typed.
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

ScanListError ParseIdList(std::string_view text, std::vector<uint8_t>& ids) {
  const auto pieces = Pieces(text);
  // An empty list is refused with the whole text as its piece.
  if (pieces.empty()) return Refuse(ScanListProblem::kEmpty, text);
  std::vector<uint8_t> read;
  for (std::string_view piece : pieces) {
    // A dash after the first character: "-5" is not a range.
    const size_t dash = piece.find('-', 1);
    // With no dash, substr(0, npos) reads the whole piece as a single id.
    const TypedNumber first = ReadId(piece.substr(0, dash));
    if (!first.ok()) return Refuse(ProblemOf(first.problem), piece);
    int64_t last = first.value;
    if (dash != std::string_view::npos) {
      const TypedNumber end = ReadId(piece.substr(dash + 1));
      if (!end.ok()) return Refuse(ProblemOf(end.problem), piece);
      // "10-5" is refused as backwards.
      if (end.value < first.value) return Refuse(ScanListProblem::kBackwards, piece);
      last = end.value;
    }
    // "1-3,2,5" gives 1, 2, 3, 5. The int64_t counter cannot overflow since `last` is at most 247.
    for (int64_t id = first.value; id <= last; ++id) AddOnce(read, static_cast<uint8_t>(id));
  }
  // `ids` changes only when the whole list is good. Every refusal returns before this point and
  // leaves it as it was.
  ids = std::move(read);
  return {};
}

ScanListError ParseBaudList(std::string_view text, std::vector<uint32_t>& bauds) {
  const auto pieces = Pieces(text);
  if (pieces.empty()) return Refuse(ScanListProblem::kEmpty, text);
  std::vector<uint32_t> read;
  for (std::string_view piece : pieces) {
    const TypedUnsigned rate = ParseTypedUnsigned(FromUtf8(std::string(piece)), 10, UINT32_MAX);
    if (!rate.ok()) return Refuse(ProblemOf(rate.problem), piece);
    // A rate that fits 32 bits but is not on the baud list is reported as out of range.
    if (BaudIndexOfRate(static_cast<unsigned>(rate.value)) < 0) {
      return Refuse(ScanListProblem::kOutOfRange, piece);
    }
    AddOnce(read, static_cast<uint32_t>(rate.value));
  }
  bauds = std::move(read);
  return {};
}

ScanListError ParseFormatList(std::string_view text, std::vector<ScanFormat>& formats) {
  const auto pieces = Pieces(text);
  if (pieces.empty()) return Refuse(ScanListProblem::kEmpty, text);
  std::vector<ScanFormat> read;
  for (std::string_view piece : pieces) {
    // Only the exact three characters are accepted: '8', a parity letter, then '1' or '2'. Spaces
    // around a piece were already trimmed.
    if (piece.size() != 3 || piece[0] != '8' || (piece[2] != '1' && piece[2] != '2')) {
      return Refuse(ScanListProblem::kUnknownFormat, piece);
    }
    ScanFormat format;
    // toupper lets "8e1" mean the same as "8E1".
    switch (std::toupper(static_cast<unsigned char>(piece[1]))) {
      case 'N':
        format.parity = Parity::None;
        break;
      case 'E':
        format.parity = Parity::Even;
        break;
      case 'O':
        format.parity = Parity::Odd;
        break;
      default:
        return Refuse(ScanListProblem::kUnknownFormat, piece);
    }
    format.stop_bits = piece[2] == '2' ? StopBits::Two : StopBits::One;
    AddOnce(read, format);
  }
  formats = std::move(read);
  return {};
}

std::string FormatName(const ScanFormat& format) {
  std::string name = "8";
  // Any parity other than None or Even is named 'O'.
  name += format.parity == Parity::None ? 'N' : format.parity == Parity::Even ? 'E' : 'O';
  name += format.stop_bits == StopBits::Two ? '2' : '1';
  return name;
}

LineSettings ScanLine(uint32_t baud, const ScanFormat& format) {
  LineSettings line;
  line.baud = baud;
  line.parity = format.parity;
  // Data bits are fixed at 8 because ScanFormat carries no data-bit count.
  line.data_bits = 8;
  line.stop_bits = format.stop_bits;
  return line;
}

std::string ScanListMessage(std::string_view what, const ScanListError& error) {
  std::string reason;
  // No problem gives an empty message. An empty list names only the list. Every other problem
  // quotes the piece: "300" in the id list gives `Slave ids："300" 超出范围/is out of range…`.
  switch (error.problem) {
    case ScanListProblem::kNone:
      return {};
    case ScanListProblem::kEmpty:
      return std::string(what) + "：不能为空/cannot be empty";
    case ScanListProblem::kNotANumber:
      reason = "不是数字或范围/is not a number or a range";
      break;
    case ScanListProblem::kOutOfRange:
      reason = "超出范围/is out of range (ids 1–247, rates of the baud list)";
      break;
    case ScanListProblem::kBackwards:
      reason = "范围颠倒/ends below its start";
      break;
    case ScanListProblem::kUnknownFormat:
      reason = "不是帧格式/is not a frame (8N1, 8E1, 8O1, 8N2, 8E2, 8O2)";
      break;
  }
  return std::string(what) + "：\"" + error.piece + "\" " + reason;
}

size_t ProbeCount(const ScanPlan& plan) {
  // 10 ids, 2 rates and 3 frames give 60 probes on a serial line, but only 10 over Modbus TCP,
  // where rates and frames are not used.
  if (plan.modbus_tcp) return plan.ids.size();
  return plan.ids.size() * plan.bauds.size() * plan.formats.size();
}

}  // namespace qelmor
