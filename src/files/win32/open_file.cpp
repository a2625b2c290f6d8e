// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the UTF-8 path becomes UTF-16 and is opened with _wfopen, so folder
// names outside the ANSI code page (Korean on a Chinese Windows, say) open as
// any other. A file taken only if regular must be a disk file.

#include <windows.h>

#include <io.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "files/open_file.h"

namespace qelmor {
namespace {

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

// The system's words for an error code, in English.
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
  if (text) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason.empty() ? "error " + std::to_string(code) : reason;
}

std::FILE* Refuse(std::FILE* file, int error, std::string why, std::string& reason) {
  if (file != nullptr) std::fclose(file);
  reason = std::move(why);
  errno = error;
  return nullptr;
}

}  // namespace

std::FILE* OpenFile(const std::string& utf8_path, FileAccess access, FileKinds kinds,
                    std::string& reason) {
  const std::wstring wide = Wide(utf8_path);
  if (wide.empty()) {
    return Refuse(nullptr, EINVAL,
                  utf8_path.empty() ? "no file name" : "the name is not valid UTF-8", reason);
  }
  const bool regular_only = kinds == FileKinds::kRegularOnly;
  if (regular_only) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return Refuse(nullptr, EISDIR, "it is a folder, not a file", reason);
    }
  }
  const wchar_t* mode = L"rb";
  switch (access) {
    case FileAccess::kRead:
      break;
    case FileAccess::kReplace:
      // Cut at once: a pipe or a device that is refused below has nothing to cut.
      mode = L"wb";
      break;
    case FileAccess::kAppend:
      mode = L"ab";
      break;
    case FileAccess::kReadAppend:
      mode = L"a+b";
      break;
  }
  _doserrno = 0;
  std::FILE* file = _wfopen(wide.c_str(), mode);
  if (file == nullptr) {
    // The runtime keeps the system's error code beside errno.
    const int error = errno;
    const unsigned long code = _doserrno;
    return Refuse(nullptr, error, code != 0 ? Reason(code) : std::strerror(error), reason);
  }
  if (regular_only) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    // A named pipe or a device (COM1, NUL ...) is no file of ours.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
      return Refuse(file, EINVAL, "it is not a regular file", reason);
    }
  }
  return file;
}

bool TruncateFile(std::FILE* file, std::uint64_t size) {
  return _chsize_s(_fileno(file), static_cast<__int64>(size)) == 0;
}

}  // namespace qelmor
