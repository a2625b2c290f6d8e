#pragma once
// The exchange record of a console: one line per exchange, newest first,
// kept in memory only.

#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace qelmor {

// The local time a record line is stamped with; tests inject a fixed one.
using LocalClock = std::function<std::tm()>;
std::tm LocalNow();

// The text up to its first NUL (all of it when there is none).
std::u16string_view TextBeforeNul(std::u16string_view text);

// "YYYY-MM-DD HH:MM:SS 发送/Send：<command> 回复/Reply：<reply>\r\n". A NUL in
// the command or the reply ends the text; the CR LF still ends the line. A
// line break in the command shows as a space.
std::u16string FormatRecordLine(const std::tm& time, std::u16string_view command,
                                std::u16string_view reply);

// The text a multi-line edit shows for record text: CR LF and a lone LF
// break the line, a lone CR is dropped (it is invisible in the record edit).
std::u16string RecordEditText(std::u16string_view text);

class ExchangeRecord {
 public:
  // Puts a new line on top; constant time whatever the record's size.
  const std::u16string& Add(const std::tm& time, std::u16string_view command,
                            std::u16string_view reply);
  void Clear();

  size_t size() const { return lines.size(); }
  bool empty() const { return lines.empty(); }
  // Line 0 is the newest.
  const std::u16string& line(size_t index) const { return lines[lines.size() - 1 - index]; }
  // The whole record as one string, newest line first.
  std::u16string Text() const;

 private:
  std::deque<std::u16string> lines;  // oldest first, so adding appends
};

}  // namespace qelmor
