// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few things the exchanges need of a serial device. POSIX and Win32
// implementations sit behind this; tests use fakes.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// How long one write of `count` bytes may take before it counts as failed:
// 2000 ms plus 500 ms a byte, so a stuck line cannot hang the program.
inline constexpr std::chrono::milliseconds kWriteTimeoutBase{2000};
inline constexpr std::chrono::milliseconds kWriteTimeoutPerByte{500};
inline std::chrono::milliseconds WriteTimeout(size_t count) {
  return kWriteTimeoutBase + kWriteTimeoutPerByte * static_cast<int64_t>(count);
}

// Why an open failed, for the informative text under the open message.
// kNetwork: a tcp://, rfc2217:// or modbus-tcp:// port whose server could not
// be reached or does not speak the protocol.
enum class OpenError { kNone, kNotFound, kBusy, kPermissionDenied, kNetwork, kOther };

// Whether a device is to give up a wait early: the port is being closed.
// Empty: never.
using StopCheck = std::function<bool()>;

class SerialDevice {
 public:
  virtual ~SerialDevice() = default;
  // Opens `path` for exclusive use; a port busy elsewhere fails. A device
  // still open is closed first.
  virtual bool Open(const std::u16string& path, OpenError& why) = 0;
  // Results are not examined by the callers: a refused setting still leaves the port open.
  virtual void Configure(const LineSettings& settings) = 0;
  // Discards unread input and unsent output.
  virtual void Purge() = 0;
  // Writes the whole buffer and returns once it has left, within
  // WriteTimeout(count); false when the write failed or timed out, the
  // device has gone (also for an empty buffer), or the StopCheck said stop
  // (a Close cuts a write to a line that does not drain short).
  virtual bool Write(const uint8_t* data, size_t count) = 0;
  // Bytes waiting in the input queue.
  virtual size_t QueuedBytes() = 0;
  // Reads up to `count` bytes already queued, without waiting for more;
  // returns the number read.
  virtual size_t Read(uint8_t* data, size_t count) = 0;
  // Returns at once, discarding output the far end has not taken.
  virtual void Close() = 0;
  // What the last failed Open knows beyond its OpenError, in words (UTF-8):
  // who holds the port, what the network said. Empty when nothing.
  virtual std::string FailureDetail() const { return {}; }
  // False when a far end that answers for the line (a port server) did not
  // confirm the last Configure; FailureDetail() then says what it answered.
  virtual bool LineConfirmed() const { return true; }
  // True once an open device has gone (a USB adapter pulled, a pty's far end
  // closed, a port server's connection lost); looks without waiting.
  virtual bool Gone() { return false; }
  // Why the device went, once Gone(), in words (UTF-8); empty when it does
  // not say.
  virtual std::string GoneDetail() const { return {}; }
  // Blocks until input is queued or `timeout` has passed; true when input is
  // queued. False before the time-out means the device cannot deliver any
  // more (gone, closed). This default looks at the queue every millisecond;
  // devices that can block on their input override it.
  virtual bool WaitForInput(std::chrono::milliseconds timeout);
  // Given once by the port: a device whose Open or Write waits long (a
  // network connect, a server's answers, a line that does not drain) gives
  // up when it says so, so closing the port or ending the program need not
  // wait for a slow server or a stuck line.
  virtual void SetStopCheck(StopCheck /*check*/) {}
};

// The device for any port text: tcp://, rfc2217:// and modbus-tcp:// go to a
// network server, anything else to the platform's port (termios on POSIX, kernel32
// on Windows).
std::unique_ptr<SerialDevice> MakeSystemSerialDevice();
// The platform's own port alone.
std::unique_ptr<SerialDevice> MakeLocalSerialDevice();

}  // namespace qelmor
