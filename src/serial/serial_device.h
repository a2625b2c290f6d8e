#pragma once
// The few things the exchanges need of a serial device. POSIX and Win32
// implementations sit behind this; tests use fakes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qelmor {

// Win32 DCB values, which the port's index tables produce.
enum class Parity : int { None = 0, Odd = 1, Even = 2 };
enum class StopBits : int { One = 0, Two = 2 };

struct LineSettings {
  uint32_t baud = 9600;
  Parity parity = Parity::None;
  int data_bits = 8;
  StopBits stop_bits = StopBits::One;
};

// Why an open failed, for the informative text under the open message.
enum class OpenError { None, NotFound, Busy, PermissionDenied, Other };

class SerialDevice {
 public:
  virtual ~SerialDevice() = default;
  // Opens `path` for exclusive use; a port busy elsewhere fails.
  virtual bool Open(const std::u16string& path, OpenError& why) = 0;
  // Results are not examined by the callers: a refused setting still leaves the port open.
  virtual void Configure(const LineSettings& settings) = 0;
  // Discards unread input and unsent output.
  virtual void Purge() = 0;
  // Writes the whole buffer; false when the write failed or timed out.
  virtual bool Write(const uint8_t* data, size_t count) = 0;
  // Bytes waiting in the input queue.
  virtual size_t QueuedBytes() = 0;
  // Reads up to `count` bytes already queued; returns the number read.
  virtual size_t Read(uint8_t* data, size_t count) = 0;
  virtual void Close() = 0;
};

// The platform's implementation (termios on POSIX, kernel32 on Windows).
std::unique_ptr<SerialDevice> MakeSystemSerialDevice();

}  // namespace qelmor
