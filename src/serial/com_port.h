#pragma once
// The one serial port object: line settings, the two exchanges and the
// read timing of the character exchange.

#include <functional>
#include <memory>
#include <string>

#include "serial/clock.h"
#include "serial/scan_com.h"
#include "serial/serial_device.h"

namespace qelmor {

// Shows the poll count of a character exchange when show_i is set
// (a message box "提示" in the window, stderr on the command line).
using PollNotifier = std::function<void(int polls)>;

class CComPort {
 public:
  // Defaults to the system's device and clock.
  CComPort();
  CComPort(std::unique_ptr<SerialDevice> device, std::unique_ptr<Clock> clock);

  // Indices of the ribbon's combo boxes: baud 0..13, parity 0 E / 1 O / 2 N,
  // data bits 0..2 (6, 7, 8), stop bits 0..1 (1, 2).
  bool Open(const std::u16string& port_name, int baud_index, int parity_index,
            int data_index, int stop_index);
  void Close();
  // Why the last Open failed.
  OpenError last_open_error() const { return open_error; }

  // -1 illegal character, 0 write failed, 1 reply read, 2 nothing received.
  int SendText(std::u16string command, std::u16string& reply);
  // -2 illegal group, -1 malformed length, 0 write failed, 1 written.
  int SendHex(std::u16string frame, std::u16string& reply);

  static void AppendCrc(uint8_t* buffer, uint16_t len);
  static void BuildRequest(std::u16string& out, int slave, int function, int address,
                           int quantity, std::u16string data, std::u16string radix_name);

  void set_poll_notifier(PollNotifier notifier) { poll_notifier = std::move(notifier); }

  CScanCOM ports;
  bool opened = false;
  int time1 = 200;
  int time2 = 18;
  int max_num = 250;
  int show_i = 0;

 private:
  std::unique_ptr<SerialDevice> device;
  std::unique_ptr<Clock> clock;
  PollNotifier poll_notifier;
  OpenError open_error = OpenError::None;
};

// Baud rate of a baud index; 0 for an index outside the table.
unsigned BaudRateOfIndex(int index);

}  // namespace qelmor
