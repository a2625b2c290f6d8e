// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the UTF-8 path becomes UTF-16 and the file is opened with
// CreateFileW, so folder names outside the ANSI code page (Korean on a
// Chinese Windows, say) open as any other. Only disk files are taken.

#include <windows.h>

#include <algorithm>
#include <limits>
#include <string>

#include "library/file_bytes.h"

namespace qelmor {
namespace {

// Two passes of MultiByteToWideChar, the first measuring and the second filling; an empty path,
// one too long for an int count, or a failed measurement gives an empty string, which Open reports
// as no name or as invalid UTF-8.
std::wstring Wide(const std::string& utf8) {
  if (utf8.empty() || utf8.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return {};
  }
  const int in_size = static_cast<int>(utf8.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in_size, nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in_size, wide.data(), size);
  return wide;
}

// The system's US-English text for the code, as UTF-8 with trailing line breaks, spaces and full
// stops cut so it reads well after "cannot open <path>: "; with no text it falls back to "error "
// and the decimal code.
std::string Reason(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<LPWSTR>(&text),
      0, nullptr);
  std::string reason;
  if (length > 0 && text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    reason.resize(static_cast<size_t>(size > 0 ? size : 0));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), reason.data(), size, nullptr,
                        nullptr);
  }
  // FormatMessageW allocated this buffer itself, so it is freed whenever one came back, even if
  // the conversion gave nothing.
  if (text) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason.empty() ? "error " + std::to_string(code) : reason;
}

// Closes its handle when the scope ends, so each early return in ReadFileBytes and WriteFileBytes
// closes the file; copies are deleted so it is never closed twice.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Empty when the path names a disk file or nothing yet, else why it is not taken.
std::string NotAFile(const std::wstring& path) {
  // A path that does not exist yet gives INVALID_FILE_ATTRIBUTES and passes, so WriteFileBytes can
  // still create the file; only an existing folder is refused.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return "it is a folder, not a file";
  }
  return {};
}

// Opens `path`; on failure returns INVALID_HANDLE_VALUE with `why` set.
HANDLE Open(const std::string& path, bool write, std::string& why) {
  const std::wstring wide = Wide(path);
  if (wide.empty()) {
    why = path.empty() ? "no file name" : "the name is not valid UTF-8";
    return INVALID_HANDLE_VALUE;
  }
  if (why = NotAFile(wide); !why.empty()) return INVALID_HANDLE_VALUE;
  // Writing uses OPEN_ALWAYS, which creates a missing file and opens an existing one without
  // truncating it, sharing nothing; reading needs the file to exist and lets others go on reading
  // and writing it.
  HANDLE handle = write
                      ? CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr)
                      : CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    why = Reason(GetLastError());
  } else if (GetFileType(handle) != FILE_TYPE_DISK) {
    // A named pipe or a device (COM1, NUL ...) is no library.
    CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    why = "it is not a regular file";
  }
  return handle;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, std::string& error) {
  std::string why;
  Handle file(Open(path, false, why));
  if (file.get() == INVALID_HANDLE_VALUE) {
    error = "cannot open " + path + ": " + why;
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  // 64 KiB at a time until ReadFile succeeds with zero bytes, the end of file, so no size is asked
  // for beforehand.
  uint8_t chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) {
      error = "cannot read " + path + ": " + Reason(GetLastError());
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  std::string why;
  Handle file(Open(path, true, why));
  if (file.get() == INVALID_HANDLE_VALUE) {
    error = "cannot write " + path + ": " + why;
    return false;
  }
  // Truncated only once it is known to be a disk file.
  if (!SetEndOfFile(file.get())) {
    error = "cannot write " + path + ": " + Reason(GetLastError());
    return false;
  }
  // The fresh handle's pointer is at offset 0, so SetEndOfFile emptied the file and no tail of a
  // longer old content is left.
  size_t done = 0;
  while (done < bytes.size()) {
    // One WriteFile takes at most a DWORD of bytes, so larger data goes in parts; a short write
    // resumes from `done`, and a call that writes nothing fails the whole write so the loop cannot
    // spin.
    const DWORD part = static_cast<DWORD>(
        std::min<size_t>(bytes.size() - done, std::numeric_limits<DWORD>::max()));
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data() + done, part, &written, nullptr) || written == 0) {
      error = "cannot write " + path + ": " + Reason(GetLastError());
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace qelmor
