// SPDX-License-Identifier: GPL-3.0-or-later
// bench_fast_read [ROUNDS]: what the fast read costs against what it must
// wait for, measured side by side in one run.
//  - libmodbus: a fast-read SendHex of a read of four registers against
//    libmodbus's own modbus_read_registers of the same, on the same
//    pseudo-terminal and simulated slave (ratio ours / libmodbus).
//  - paced: the same exchange on a line that sends at its real character
//    time (qelmor-sim --pace), at 9600 and 115200 baud, against the wire time
//    of request and reply (ratio exchange / wire).
//  - search: the address search over 256 silent addresses with the fast read
//    (default time-out) against the fixed waits (ratio fast / fixed).

#include <modbus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "codec/frame_text.h"
#include "codec/modbus_frame.h"
#include "codec/utf8.h"
#include "consoles/address_search.h"
#include "serial/serial_port.h"
#include "sim/simulated_line.h"

namespace {

using qelmor::SerialPort;
using Steady = std::chrono::steady_clock;

double Ms(Steady::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Mean ms of `rounds` calls of `exchange` after two warm-ups; negative when one failed.
double MeanMs(int rounds, const std::function<bool()>& exchange) {
  for (int i = 0; i < 2; ++i) exchange();
  double total = 0;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Steady::now();
    if (!exchange()) return -1;
    total += Ms(Steady::now() - start);
  }
  return total / rounds;
}

bool OpenOn(SerialPort& port, const qelmor::sim::SimulatedLine& line, int baud_index) {
  const std::u16string name =
      u"Simulated line (" + qelmor::FromUtf8(line.device_path().substr(5)) + u")";
  port.ports.AddScannedPort(name);
  return port.Open(name, qelmor::EightNoneOne(qelmor::BaudRateOfIndex(baud_index)));
}

const std::vector<uint8_t> kRequest = qelmor::ReadRequestBytes(1, 3, 0, 4);
const std::u16string kRequestText = qelmor::FrameText(kRequest.data(), kRequest.size());
constexpr int kReplyBytes = 5 + 8;

bool FastHex(SerialPort& port) {
  std::u16string reply;
  return port.SendHex(kRequestText, reply) == qelmor::HexResult::kWritten &&
         reply.size() == 3 * kReplyBytes;
}

void Libmodbus(int rounds) {
  qelmor::sim::SimulatedLine line;
  line.AddModbusDevice(1);
  line.set_recording(false);
  if (!line.Start()) return;
  double ours_total = 0;
  double theirs_total = 0;
  // Turns of ten, so both see the same machine load.
  const int turns = std::max(1, rounds / 10);
  for (int turn = 0; turn < turns; ++turn) {
    modbus_t* context = modbus_new_rtu(line.device_path().c_str(), 115200, 'N', 8, 1);
    if (context == nullptr || modbus_connect(context) != 0) {
      std::printf("libmodbus: cannot connect\n");
      return;
    }
    modbus_set_slave(context, 1);
    uint16_t registers[4];
    theirs_total += MeanMs(10, [&] { return modbus_read_registers(context, 0, 4, registers) == 4; });
    modbus_close(context);
    modbus_free(context);

    SerialPort port;
    if (!OpenOn(port, line, 11)) return;
    port.fast_read = true;
    ours_total += MeanMs(10, [&] { return FastHex(port); });
    port.Close();
  }
  const double ours = ours_total / turns;
  const double theirs = theirs_total / turns;
  std::printf("libmodbus: fast read %.3f ms, libmodbus %.3f ms, ratio %.2f\n", ours, theirs,
              ours / theirs);
}

void Paced(int rounds, int baud_index) {
  qelmor::sim::SimulatedLine line;
  line.AddModbusDevice(1);
  line.set_recording(false);
  line.set_pace(true);
  if (!line.Start()) return;
  SerialPort port;
  if (!OpenOn(port, line, baud_index)) return;
  port.fast_read = true;
  const unsigned baud = qelmor::BaudRateOfIndex(baud_index);
  const double wire = 1000.0 * 10 * (kRequest.size() + kReplyBytes) / baud;
  const double taken = MeanMs(rounds, [&] { return FastHex(port); });
  std::printf("paced %u baud: fast read %.3f ms, wire %.3f ms, ratio %.3f\n", baud, taken, wire,
              taken / wire);
}

double SearchMs(bool fast) {
  qelmor::sim::SimulatedLine line;
  line.set_recording(false);
  if (!line.Start()) return -1;
  SerialPort port;
  if (!OpenOn(port, line, 11)) return -1;
  port.fast_read = fast;
  qelmor::AddressSearch search;
  search.Start();
  const auto start = Steady::now();
  while (!search.idle()) search.Tick(port);
  return Ms(Steady::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
  Libmodbus(rounds);
  Paced(std::max(10, rounds / 10), qelmor::BaudIndexOfRate(9600));
  Paced(rounds, qelmor::BaudIndexOfRate(115200));
  const double fast = SearchMs(true);
  const double fixed = SearchMs(false);
  std::printf("search of 256 silent addresses: fast %.0f ms, fixed waits %.0f ms, ratio %.3f\n",
              fast, fixed, fast / fixed);
  return 0;
}
