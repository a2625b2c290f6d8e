// SPDX-License-Identifier: GPL-3.0-or-later
#include "fault_support.h"

#include <dirent.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "codec/utf8.h"

namespace qelmor::testing {

int OpenDescriptors() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  int count = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void ScaledClock::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  // The wait goes in microseconds so short scaled waits keep their length: 5 ms with divisor 10
  // gives 500 µs rather than 0 ms. Widening to int64_t before multiplying by 1000 keeps long waits
  // from overflowing int.
  std::this_thread::sleep_for(std::chrono::microseconds(int64_t{milliseconds} * 1000 / divisor));
}

std::unique_ptr<SerialPort> MakePort(std::unique_ptr<Clock> clock) {
  if (!clock) clock = MakeSystemClock();
  return std::make_unique<SerialPort>(MakeSystemSerialDevice(), std::move(clock));
}

bool OpenOnLine(SerialPort& port, const sim::SimulatedLine& line) {
  // Clearing the list first leaves the line's device as the only listed port, whatever this port
  // listed before.
  port.ports.RemoveAllPorts();
  port.ports.AddPort(u"simulated line", FromUtf8(line.device_path()));
  return port.Open(u"simulated line", EightNoneOne(115200));
}

std::u16string SequenceReply(const std::u16string& address, unsigned number) {
  const std::string digits = std::to_string(number);
  // For example, address u"01" and number 42 give u"!0142\r". The digits are ASCII, so each char
  // widens unchanged to char16_t.
  return u"!" + address + std::u16string(digits.begin(), digits.end()) + u"\r";
}

}  // namespace qelmor::testing
