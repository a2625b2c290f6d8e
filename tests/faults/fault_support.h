// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fault tests share: the process's descriptors and CPU time, a clock
// that sleeps a scaled-down time, and a port opened on a simulated line.

#include <memory>
#include <string>

#include "serial/clock.h"
#include "serial/serial_port.h"
#include "sim/simulated_line.h"

namespace qelmor::testing {

// Entries of /proc/self/fd (the count includes the descriptor that lists them).
int OpenDescriptors();
// CPU time of the whole process (every thread), in seconds.
double ProcessCpuSeconds();

// Sleeps 1/divisor of the asked time, so thousands of exchanges keep their
// waits' proportions in a fraction of the time.
class ScaledClock final : public Clock {
 public:
  explicit ScaledClock(int divisor) : divisor(divisor) {}
  void Sleep(int milliseconds) override;

 private:
  int divisor;
};

// A port on the system's serial device with the given clock (the system's
// when null).
std::unique_ptr<SerialPort> MakePort(std::unique_ptr<Clock> clock = nullptr);

// Lists the line's device as the only port and opens it at 115200 8N1.
bool OpenOnLine(SerialPort& port, const sim::SimulatedLine& line);

// "!01" + the sequence number + CR: what a character module in sequence mode
// answers.
std::u16string SequenceReply(const std::u16string& address, unsigned number);

}  // namespace qelmor::testing
