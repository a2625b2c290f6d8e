#pragma once
// The one serial port object: line settings, the two exchanges and the
// read timing of the character exchange.

#include <cstdint>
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
  // A port still open is released with the object.
  ~CComPort();
  CComPort(const CComPort&) = delete;
  CComPort& operator=(const CComPort&) = delete;

  // Opens the device that `ports` lists under `port_name` (a name it does not
  // list gives an empty path, which fails) and sets the line. Indices of the
  // ribbon's combo boxes: baud 0..13, parity 0 E / 1 O / 2 N, data bits 0..2
  // (6, 7, 8), stop bits 0..1 (1, 2). An index outside its table fails the
  // open (OpenError::Other) before the device is touched. A setting the
  // driver refuses still counts as open.
  bool Open(const std::u16string& port_name, int baud_index, int parity_index, int data_index,
            int stop_index);
  void Close();
  // Why the last Open failed; None after a successful one.
  OpenError last_open_error() const { return open_error; }

  // Character exchange: purge, write the command and CR, Sleep(time1), poll
  // the input queue (Sleep(time2) after each look) until it stops growing or
  // max_num polls, read what is queued.
  // -1 illegal character, 0 write failed, 1 reply read, 2 nothing received.
  // `reply` changes only with 1.
  int SendText(std::u16string command, std::u16string& reply);
  // Hex-frame exchange: purge, write the frame's bytes, Sleep(300), read what
  // is queued; the reply in frame-text form ("01 83 02 ").
  // -2 illegal group, -1 malformed length, 0 write failed, 1 written.
  // `reply` changes only when bytes were queued after the wait.
  int SendHex(std::u16string frame, std::u16string& reply);

  // The fixed wait of SendHex, in milliseconds.
  static constexpr int kHexReplyWait = 300;

  static void AppendCrc(uint8_t* buffer, uint16_t len);
  static void BuildRequest(std::u16string& out, int slave, int function, int address, int quantity,
                           std::u16string data, std::u16string radix_name);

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

inline constexpr int kBaudRateCount = 14;

// Baud rate of a baud index; 0 for an index outside the table.
unsigned BaudRateOfIndex(int index);
// The baud index of a rate of the table; -1 for any other rate.
int BaudIndexOfRate(unsigned rate);

// The line settings that the combo-box indices select; false (and `settings`
// unchanged) when an index is outside its table.
bool LineSettingsOfIndices(int baud_index, int parity_index, int data_index, int stop_index,
                           LineSettings& settings);

}  // namespace qelmor
