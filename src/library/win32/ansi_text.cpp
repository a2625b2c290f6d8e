// SPDX-License-Identifier: GPL-3.0-or-later
// 8-bit library text on Windows: the ANSI code page of the running thread,
// which is what the program that writes libraries uses.

#include <windows.h>

#include <limits>

#include "library/ansi_text.h"

namespace qelmor {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide text is UTF-16");

// The Win32 conversions count in int.
bool FitsInInt(size_t size) {
  return size <= static_cast<size_t>(std::numeric_limits<int>::max());
}

// Converts `bytes` whole; false when the code page finds them invalid.
bool Decode(std::string_view bytes, std::wstring& out) {
  const int in_size = static_cast<int>(bytes.size());
  const int size =
      MultiByteToWideChar(CP_THREAD_ACP, MB_ERR_INVALID_CHARS, bytes.data(), in_size, nullptr, 0);
  if (size <= 0) return false;
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(size));
  return MultiByteToWideChar(CP_THREAD_ACP, MB_ERR_INVALID_CHARS, bytes.data(), in_size,
                             out.data() + start, size) == size;
}

}  // namespace

// As off Windows, a byte that starts no valid character becomes U+FFFD.
std::u16string AnsiToWide(std::string_view bytes) {
  if (bytes.empty() || !FitsInInt(bytes.size())) return {};
  std::wstring wide;
  if (!Decode(bytes, wide)) {
    // Character by character: the shortest sequence of one to four bytes
    // that the code page reads (DBCS pairs, UTF-8), else one bad byte.
    wide.clear();
    size_t at = 0;
    while (at < bytes.size()) {
      size_t length = 1;
      while (length <= 4 && at + length <= bytes.size() &&
             !Decode(bytes.substr(at, length), wide)) {
        ++length;
      }
      if (length > 4 || at + length > bytes.size()) {
        wide.push_back(L'\uFFFD');
        length = 1;
      }
      at += length;
    }
  }
  return std::u16string(wide.begin(), wide.end());
}

std::optional<std::string> WideToAnsi(std::u16string_view text) {
  if (text.empty()) return std::string();
  if (!FitsInInt(text.size())) return std::nullopt;
  const std::wstring wide(text.begin(), text.end());
  const int in_size = static_cast<int>(wide.size());

  // A character the code page lacks must fail, not turn into '?' or a look-alike.
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* used_default_out = &used_default;
  int size = WideCharToMultiByte(CP_THREAD_ACP, flags, wide.data(), in_size, nullptr, 0, nullptr,
                                 used_default_out);
  if (size <= 0 && GetLastError() == ERROR_INVALID_PARAMETER) {
    // A UTF-8 ANSI code page takes neither flag; it reports bad input instead.
    flags = WC_ERR_INVALID_CHARS;
    used_default_out = nullptr;
    size = WideCharToMultiByte(CP_THREAD_ACP, flags, wide.data(), in_size, nullptr, 0, nullptr,
                               nullptr);
  }
  if (size <= 0 || used_default) return std::nullopt;
  std::string out(static_cast<size_t>(size), '\0');
  const int written = WideCharToMultiByte(CP_THREAD_ACP, flags, wide.data(), in_size, out.data(),
                                          size, nullptr, used_default_out);
  if (written != size || used_default) return std::nullopt;
  return out;
}

}  // namespace qelmor
