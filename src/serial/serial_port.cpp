// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serial_port.h"

#include <array>

#include "serial/network_port.h"
#include "serial/port_paths.h"

namespace qelmor {
namespace {

constexpr std::array<unsigned, kBaudRateCount> kBaudRates{
    300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};

// In the order of kParityLetters and kStopBitCounts.
constexpr std::array<Parity, kParityLetters.size()> kParities{Parity::Even, Parity::Odd,
                                                              Parity::None};
constexpr std::array<StopBits, kStopBitCounts.size()> kStopBits{StopBits::One, StopBits::Two};

template <typename Table>
bool InTable(const Table& table, int index) {
  return index >= 0 && static_cast<size_t>(index) < table.size();
}

}  // namespace

unsigned BaudRateOfIndex(int index) {
  return InTable(kBaudRates, index) ? kBaudRates[index] : 0;
}

int BaudIndexOfRate(unsigned rate) {
  for (size_t i = 0; i < kBaudRates.size(); ++i) {
    if (kBaudRates[i] == rate) return static_cast<int>(i);
  }
  return -1;
}

bool LineSettingsOfIndices(int baud_index, int parity_index, int data_index, int stop_index,
                           LineSettings& settings) {
  if (!InTable(kBaudRates, baud_index) || !InTable(kParities, parity_index) ||
      !InTable(kDataBitCounts, data_index) || !InTable(kStopBits, stop_index)) {
    return false;
  }
  settings.baud = kBaudRates[baud_index];
  settings.parity = kParities[parity_index];
  settings.data_bits = kDataBitCounts[data_index];
  settings.stop_bits = kStopBits[stop_index];
  return true;
}

std::optional<Parity> ParityOfLetter(char letter) {
  const char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  const int index = IndexInTable(kParityLetters, upper);
  if (index < 0) return std::nullopt;
  return kParities[index];
}

bool InLineTables(const LineSettings& line) {
  return BaudIndexOfRate(line.baud) >= 0 && IndexInTable(kParities, line.parity) >= 0 &&
         IndexInTable(kDataBitCounts, line.data_bits) >= 0 &&
         IndexInTable(kStopBits, line.stop_bits) >= 0;
}

SerialPort::SerialPort() : SerialPort(MakeSystemSerialDevice(), MakeSystemClock()) {}

SerialPort::SerialPort(std::unique_ptr<SerialDevice> device, std::unique_ptr<Clock> clock)
    : device(std::move(device)), clock(std::move(clock)) {
  // An Open that waits on a slow server gives up for a Close or the end.
  this->device->SetStopCheck([this] { return ending || cancel.cancelled(); });
}

SerialPort::~SerialPort() {
  EndWork();
}

void SerialPort::EndWork() {
  ending = true;
  cancel.Cancel();
  exchange_worker.Stop();
}

bool SerialPort::Open(const std::u16string& port_name, const LineSettings& settings) {
  return OpenPath(ports.GetDevicePath(port_name), settings);
}

bool SerialPort::OpenPath(const std::u16string& path, const LineSettings& settings) {
  if (!InLineTables(settings)) {
    opened = false;
    open_error = OpenError::kOther;
    return false;
  }
  std::lock_guard lock(device_mutex);
  cancel.Reset();
  waiting = false;
  open_error = OpenDevice(path, settings);
  mbap_framing = open_error == OpenError::kNone && IsModbusTcpPortText(path);
  opened = open_error == OpenError::kNone;
  if (opened) {
    reopen_path = StablePortPath(path);
    reopen_settings = settings;
  }
  return opened;
}

OpenError SerialPort::OpenDevice(const std::u16string& path, const LineSettings& settings) {
  OpenError why = OpenError::kOther;
  open_detail.clear();
  if (!device->Open(path, why)) {
    open_detail = device->FailureDetail();
    return why;
  }
  device->Purge();
  device->Configure(settings);
  // A port server that answers for the line and did not take the settings
  // would pass bytes at the wrong rate: the open fails rather than mislead.
  if (!device->LineConfirmed()) {
    open_detail = device->FailureDetail();
    device->Close();
    return OpenError::kNetwork;
  }
  return OpenError::kNone;
}

void SerialPort::Close() {
  cancel.Cancel();
  {
    // While the device is waited for it is closed already, or being tried
    // again by a Reopen that closes it when it sees the port closed: no need
    // to wait for that (a network port's connect takes seconds).
    std::lock_guard state(state_mutex);
    if (waiting) {
      waiting = false;
      opened = false;
      return;
    }
  }
  std::lock_guard lock(device_mutex);
  device->Close();
  opened = false;
}

bool SerialPort::DeviceGone() {
  if (!opened) return false;
  if (waiting) return true;
  std::lock_guard lock(device_mutex);
  return device->Gone();
}

std::string SerialPort::GoneDetail() {
  std::lock_guard lock(device_mutex);
  return device->GoneDetail();
}

void SerialPort::LoseDevice() {
  if (!opened) return;
  waiting = true;
  // Behind the exchanges already posted, before any Reopen or Open.
  exchange_worker.Post([this] {
    std::lock_guard lock(device_mutex);
    device->Close();
  });
}

bool SerialPort::Reopen() {
  std::lock_guard lock(device_mutex);
  if (!opened || !waiting) return false;
  if (OpenDevice(reopen_path, reopen_settings) != OpenError::kNone) return false;
  std::lock_guard state(state_mutex);
  if (!waiting) {
    // Closed while the device was being opened.
    device->Close();
    return false;
  }
  waiting = false;
  return true;
}

bool SerialPort::RunOnDevice(const DeviceJob& job) {
  std::lock_guard lock(device_mutex);
  if (!opened || waiting || cancel.cancelled()) return false;
  job(*device, *clock, [this] { return ending || cancel.cancelled(); });
  if (!cancel.cancelled()) device->Configure(reopen_settings);
  return true;
}

}  // namespace qelmor
