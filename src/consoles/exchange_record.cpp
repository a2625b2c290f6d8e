/*
 * Turns exchanges into timestamped record lines and keeps them in the order they were added.
 * LocalNow gives the time, FormatRecordLine builds one line from it, the command and the reply,
 * and Add stores that line. Text joins the lines newest first, and RecordEditText turns the joined
 * text's line breaks into single '\n' characters.
 */
#include "consoles/exchange_record.h"

#include <cstdio>

#include "codec/frame_text.h"

namespace qelmor {

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // Both calls fill the caller's struct tm rather than a shared static one.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

std::u16string_view TextBeforeNul(std::u16string_view text) {
  // find gives npos when there is no NUL, and substr then keeps the whole text.
  return text.substr(0, text.find(u'\0'));
}

std::u16string FormatRecordLine(const std::tm& time, std::u16string_view command,
                                std::u16string_view reply) {
  // "%Y-%m-%d %X " of the classic locale, written out so that a locale the
  // process may have set cannot change it.
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", time.tm_year + 1900,
                time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  // The stamp is ASCII, so widening each char gives the same text in UTF-16.
  std::u16string line(stamp, stamp + std::char_traits<char>::length(stamp));
  line += u"发送/Send：";
  const std::u16string_view shown_command = TextBeforeNul(command);
  line += LineBreaksAsSpaces(shown_command);
  // A command cut at a NUL drops the reply part. For "AB\0C", 2 characters are shown out of 4, so
  // no reply is written.
  if (shown_command.size() == command.size()) {
    line += u" 回复/Reply：";
    line += TextBeforeNul(reply);
  }
  line += u"\r\n";
  return line;
}

std::u16string RecordEditText(std::u16string_view text) {
  std::u16string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // "\r\n" becomes '\n' and a lone '\r' is dropped: "a\rb\r\n" gives "ab\n".
    if (text[i] != u'\r') {
      shown += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == u'\n') {
      shown += u'\n';
      ++i;
    }
  }
  return shown;
}

const std::u16string& ExchangeRecord::Add(const std::tm& time, std::u16string_view command,
                                          std::u16string_view reply) {
  lines.push_back(FormatRecordLine(time, command, reply));
  return lines.back();
}

void ExchangeRecord::Clear() {
  lines.clear();
}

std::u16string ExchangeRecord::Text() const {
  size_t length = 0;
  for (const auto& l : lines) length += l.size();
  std::u16string text;
  text.reserve(length);
  // The total length is reserved first, then the lines are appended from last to first so that the
  // newest comes on top.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) text += *it;
  return text;
}

}  // namespace qelmor
