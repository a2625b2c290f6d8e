// SPDX-License-Identifier: GPL-3.0-or-later
// The serial device on Windows: a synchronous COM handle. Writes go out in
// short slices of the driver's write time-out, so a Close cuts a write to a
// line that does not drain short; reads take only what is already queued.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "serial/serial_device.h"

namespace qelmor {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide text is UTF-16");

OpenError OpenErrorOfLastError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_DEV_NOT_EXIST:
      return OpenError::kNotFound;
    // A COM port open in another program answers with access denied.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
      return OpenError::kBusy;
    case ERROR_PRIVILEGE_NOT_HELD:
      return OpenError::kPermissionDenied;
    default:
      return OpenError::kOther;
  }
}

// The name of the lock that marks `path` as in use by a qelmor: the path in
// upper case (Windows device names ignore case), '/' for '\\', which an
// object name may not hold.
std::wstring PortLockName(const std::u16string& path) {
  std::wstring name = L"Local\\qelmor-serial-port-";
  for (char16_t c : path) {
    if (c == u'\\') c = u'/';
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    name.push_back(static_cast<wchar_t>(c));
  }
  return name;
}

// Each call hands the driver at most this many bytes.
constexpr size_t kMaxTransfer = std::numeric_limits<DWORD>::max();

class Win32SerialDevice final : public SerialDevice {
 public:
  Win32SerialDevice() = default;
  Win32SerialDevice(const Win32SerialDevice&) = delete;
  Win32SerialDevice& operator=(const Win32SerialDevice&) = delete;
  ~Win32SerialDevice() override { Close(); }

  bool Open(const std::u16string& path, OpenError& why) override {
    Close();
    if (path.empty() || path.find(u'\0') != std::u16string::npos) {
      why = OpenError::kNotFound;
      return false;
    }
    // Not every COM driver (nor Wine) refuses a second open, so a named lock
    // keeps a second qelmor out as well, like flock on POSIX.
    SetLastError(ERROR_SUCCESS);
    const HANDLE lock = CreateMutexW(nullptr, FALSE, PortLockName(path).c_str());
    if (lock == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
      why = lock == nullptr ? OpenErrorOfLastError(GetLastError()) : OpenError::kBusy;
      if (lock != nullptr) CloseHandle(lock);
      return false;
    }
    const std::wstring wide_path(path.begin(), path.end());
    // No sharing: the driver refuses the port to every other program.
    const HANDLE opened = CreateFileW(wide_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
      why = OpenErrorOfLastError(GetLastError());
      CloseHandle(lock);
      return false;
    }
    // Only a character device is a port: anything else (a file named by
    // mistake) is refused before a byte is written to it.
    if (GetFileType(opened) != FILE_TYPE_CHAR) {
      CloseHandle(opened);
      CloseHandle(lock);
      why = OpenError::kOther;
      return false;
    }
    handle = opened;
    port_lock = lock;
    SetupComm(handle, 1024, 512);
    PurgeComm(handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    // Writes: the bound of WriteTimeout().
    RestoreTimeouts();
    why = OpenError::kNone;
    return true;
  }

  // Only rate, framing and parity change; flow control, DTR/RTS and the
  // special characters keep what the driver reported.
  void Configure(const LineSettings& settings) override {
    if (handle == INVALID_HANDLE_VALUE) return;
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    // Without the driver's own state there is nothing sound to change.
    if (!GetCommState(handle, &dcb)) return;
    dcb.BaudRate = settings.baud;
    dcb.fBinary = 1;
    dcb.fParity = 1;  // checking stays on even with no parity
    dcb.ByteSize = static_cast<BYTE>(settings.data_bits);
    dcb.Parity = static_cast<BYTE>(settings.parity);
    dcb.StopBits = static_cast<BYTE>(settings.stop_bits);
    SetCommState(handle, &dcb);
  }

  void Purge() override {
    waited.clear();
    if (handle != INVALID_HANDLE_VALUE) PurgeComm(handle, PURGE_TXCLEAR | PURGE_RXCLEAR);
  }

  // Each WriteFile returns after at most one slice with what the driver
  // took; between slices the StopCheck and the whole write's bound are looked at.
  bool Write(const uint8_t* data, size_t count) override {
    if (handle == INVALID_HANDLE_VALUE) return false;
    const auto deadline = std::chrono::steady_clock::now() + WriteTimeout(count);
    size_t done = 0;
    do {
      const DWORD chunk = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
      DWORD written = 0;
      if (!WriteFile(handle, data + done, chunk, &written, nullptr)) return false;
      done += written;
      if (done < count &&
          (std::chrono::steady_clock::now() >= deadline || (stop && stop()))) {
        return false;
      }
    } while (done < count);
    return true;
  }

  size_t QueuedBytes() override {
    if (handle == INVALID_HANDLE_VALUE) return 0;
    DWORD errors = 0;
    COMSTAT status{};
    // Line errors are cleared here and otherwise ignored.
    if (!ClearCommError(handle, &errors, &status)) return waited.size();
    return waited.size() + status.cbInQue;
  }

  // The handle of a pulled USB adapter fails every call on it; the queue's
  // state is the question every serial driver answers.
  bool Gone() override {
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD errors = 0;
    COMSTAT status{};
    return !ClearCommError(handle, &errors, &status);
  }

  size_t Read(uint8_t* data, size_t count) override {
    // The byte a wait took comes first.
    const size_t early = std::min(count, waited.size());
    std::copy_n(waited.begin(), early, data);
    waited.erase(waited.begin(), waited.begin() + static_cast<std::ptrdiff_t>(early));
    // Asking for more than is queued would wait for the read time-outs.
    count = std::min({count - early, QueuedBytes(), kMaxTransfer});
    if (count == 0) return early;
    DWORD read = 0;
    ReadFile(handle, data + early, static_cast<DWORD>(count), &read, nullptr);
    return early + read;
  }

  // A read of one byte that returns as soon as one arrives or the time-out
  // passes (the driver's MAXDWORD interval and multiplier form); the byte is
  // kept for the next Read.
  bool WaitForInput(std::chrono::milliseconds timeout) override {
    if (handle == INVALID_HANDLE_VALUE) return false;
    if (QueuedBytes() > 0) return true;
    COMMTIMEOUTS wait = kTimeouts;
    wait.ReadIntervalTimeout = MAXDWORD;
    wait.ReadTotalTimeoutMultiplier = MAXDWORD;
    wait.ReadTotalTimeoutConstant =
        static_cast<DWORD>(std::clamp<int64_t>(timeout.count(), 1, MAXDWORD - 1));
    if (!SetCommTimeouts(handle, &wait)) return false;
    uint8_t byte = 0;
    DWORD read = 0;
    const BOOL ok = ReadFile(handle, &byte, 1, &read, nullptr);
    RestoreTimeouts();
    if (!ok) return false;
    if (read == 1) waited.push_back(byte);
    return read == 1;
  }

  void SetStopCheck(StopCheck check) override { stop = std::move(check); }

  void Close() override {
    if (handle == INVALID_HANDLE_VALUE) return;
    // Unsent output is dropped so closing never waits on a stalled line.
    PurgeComm(handle, PURGE_TXABORT | PURGE_TXCLEAR);
    CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    waited.clear();
    CloseHandle(port_lock);
    port_lock = nullptr;
  }

 private:
  void RestoreTimeouts() {
    COMMTIMEOUTS timeouts = kTimeouts;
    SetCommTimeouts(handle, &timeouts);
  }

  // Reads never wait (they take only what is queued); one WriteFile waits
  // at most kWriteSlice, the write as a whole WriteTimeout().
  static constexpr DWORD kWriteSlice = 20;
  static constexpr COMMTIMEOUTS kTimeouts{1000, 500, 5000, 0, kWriteSlice};

  HANDLE handle = INVALID_HANDLE_VALUE;
  std::vector<uint8_t> waited;  // taken by WaitForInput, not yet read
  HANDLE port_lock = nullptr;   // held while the port is open
  StopCheck stop;
};

}  // namespace

std::unique_ptr<SerialDevice> MakeLocalSerialDevice() {
  return std::make_unique<Win32SerialDevice>();
}

}  // namespace qelmor
