// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ansi_text.h"

#include <iconv.h>

#include <cerrno>

namespace qelmor {
namespace {

// One converter per thread and direction, opened on first use: a library of
// many short strings must not pay for iconv_open on each.
class Converter {
 public:
  // iconv_open returns (iconv_t)-1 on failure; ok() tests for that value, and the destructor
  // closes only a real converter.
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const {
    // The null-input call resets the shift state, so each conversion starts clean even after an
    // earlier one stopped mid-sequence.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return cd;
  }

 private:
  iconv_t cd;
};

const Converter& FromGbk() {
  thread_local Converter converter("UTF-16LE", "CP936");
  return converter;
}

const Converter& ToGbk() {
  thread_local Converter converter("CP936", "UTF-16LE");
  return converter;
}

bool IsAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::u16string AnsiToWide(std::string_view bytes) {
  // Pure ASCII maps byte for byte and never touches iconv.
  if (IsAscii(bytes)) return std::u16string(bytes.begin(), bytes.end());

  std::u16string out;
  out.reserve(bytes.size());
  const Converter& converter = FromGbk();
  // With no converter, ASCII bytes still pass and each high byte becomes U+FFFD, so a two-byte GBK
  // character yields two of them.
  if (!converter.ok()) {
    for (char c : bytes) {
      auto b = static_cast<unsigned char>(c);
      out.push_back(b < 0x80 ? char16_t(b) : u'\uFFFD');
    }
    return out;
  }
  iconv_t cd = converter.get();
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  char16_t buffer[256];
  // The 256-unit buffer is drained and refilled until all the input is used; E2BIG only means the
  // buffer was full.
  while (in_left > 0) {
    char* dst = reinterpret_cast<char*>(buffer);
    size_t dst_left = sizeof(buffer);
    size_t rc = iconv(cd, &in, &in_left, &dst, &dst_left);
    // Only whole 16-bit units written in this pass count.
    size_t produced = (sizeof(buffer) - dst_left) / 2;
    for (size_t i = 0; i < produced; ++i) {
      // iconv writes UTF-16LE bytes; assemble them whatever the host order.
      auto* b = reinterpret_cast<const unsigned char*>(buffer + i);
      out.push_back(static_cast<char16_t>(b[0] | (b[1] << 8)));
    }
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      // An invalid or cut-off sequence: replace one byte and go on.
      out.push_back(u'\uFFFD');
      ++in;
      --in_left;
      // The reset drops any partial state before conversion resumes at the next byte.
      cd = converter.get();
    }
  }
  return out;
}

std::optional<std::string> WideToAnsi(std::u16string_view text) {
  bool ascii = true;
  // Text entirely below U+0080 is copied unit for unit as single bytes.
  for (char16_t c : text) ascii = ascii && c < 0x80;
  if (ascii) return std::string(text.begin(), text.end());

  const Converter& converter = ToGbk();
  // With no converter the result is empty, which the library writer answers by writing the text as
  // wide.
  if (!converter.ok()) return std::nullopt;
  std::string le;
  le.reserve(text.size() * 2);
  for (char16_t c : text) {
    // The input is built as UTF-16LE bytes by hand, independent of the host's order.
    le.push_back(static_cast<char>(c & 0xFF));
    le.push_back(static_cast<char>(c >> 8));
  }
  iconv_t cd = converter.get();
  char* in = le.data();
  size_t in_left = le.size();
  // A GBK character takes at most two bytes, so twice the unit count plus a margin holds the whole
  // output in one call.
  std::string out(text.size() * 2 + 4, '\0');
  char* dst = out.data();
  size_t dst_left = out.size();
  // Any character without a GBK form fails the single call and yields nothing, never a partial
  // string.
  if (iconv(cd, &in, &in_left, &dst, &dst_left) == static_cast<size_t>(-1)) return std::nullopt;
  // Drops the unused room at the end.
  out.resize(out.size() - dst_left);
  return out;
}

}  // namespace qelmor
