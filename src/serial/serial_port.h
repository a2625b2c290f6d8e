// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one serial port object: line settings, the two exchanges and the
// read timing of the character exchange.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "serial/cancel_token.h"
#include "serial/clock.h"
#include "serial/exchange_result.h"
#include "serial/job_thread.h"
#include "serial/port_list.h"
#include "serial/read_timing.h"
#include "serial/serial_device.h"

namespace qelmor {

// Shows the poll count of a character exchange when show_poll_count is set
// (a message box "提示" in the window, stderr on the command line).
using PollNotifier = std::function<void(int polls)>;

class SerialPort {
 public:
  // Defaults to the system's device and clock.
  SerialPort();
  SerialPort(std::unique_ptr<SerialDevice> device, std::unique_ptr<Clock> clock);
  // A port still open is released with the object; its work ends first
  // (EndWork).
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens the device that `ports` lists under `port_name` (a name it does not
  // list gives an empty path, which fails) and sets `line`. A line the
  // ribbon's tables do not hold (see InLineTables) fails the open
  // (OpenError::kOther) before the device is touched. A setting the driver
  // refuses still counts as open.
  bool Open(const std::u16string& port_name, const LineSettings& line);
  // The same for a device path already looked up (the window looks it up on
  // its own thread and opens on the worker).
  bool OpenPath(const std::u16string& path, const LineSettings& line);
  // Cancels the waits of a running exchange (it returns at once and counts as
  // cancelled) or Open (it fails), then releases the device. While the device is waited for it
  // returns at once, also when a Reopen is under way.
  void Close();
  // True when the port is open but its device has gone (see SerialDevice::Gone),
  // or is being waited for. Looks at the device: for the worker's thread.
  bool DeviceGone();
  // Why the device went, when it says (a lost connection, a port server
  // that flooded the line); UTF-8, empty otherwise. For the worker's thread.
  std::string GoneDetail();
  // The open port's device has gone and is to be waited for: the port stays
  // open in name (exchanges are refused, see waiting_for_device) and the
  // device is released. Any thread; the release waits for a running exchange.
  void LoseDevice();
  // Opens the device of the last successful Open again, with its settings;
  // true when it is back (waiting ends). Nothing while not waiting, so a
  // Close in between wins. A USB adapter is tried by its stable name.
  bool Reopen();
  // Runs `job` on the open device with the exchanges held off (a slave scan,
  // which sets the line to each rate and frame it tries); the line is set
  // back to the port's settings afterwards. `stop` in the job says a Close
  // is under way. False, and no job, when the port is not open or its device
  // is waited for. For the worker's thread.
  using DeviceJob = std::function<void(SerialDevice& device, Clock& clock, const StopCheck& stop)>;
  bool RunOnDevice(const DeviceJob& job);
  // Between LoseDevice and a Reopen that succeeds, or a Close.
  bool waiting_for_device() const { return waiting; }
  // Why the last Open failed; None after a successful one.
  OpenError last_open_error() const { return open_error; }
  // What the device said beyond that (who holds the port, what the network
  // said), UTF-8; empty when nothing.
  const std::string& last_open_detail() const { return open_detail; }

  // Character exchange: purge, write the command and CR, Sleep(first_wait_ms), poll
  // the input queue (Sleep(poll_interval_ms) after each look) until it stops growing or
  // max_polls polls, read what is queued. `reply` changes only with a Reply.
  TextResult SendText(std::u16string command, std::u16string& reply);
  // The same, reporting the poll count to `notify` instead of the port's notifier.
  TextResult SendText(std::u16string command, std::u16string& reply, const PollNotifier& notify);
  // Hex-frame exchange: purge, write the main window's bytes, Sleep(300), read what
  // is queued; the reply in frame-text form ("01 83 02 ").
  // `reply` changes only when bytes were queued after the wait.
  HexResult SendHex(std::u16string frame, std::u16string& reply);

  // The fixed wait of SendHex, in milliseconds.
  static constexpr int kHexReplyWait = 300;

  void set_poll_notifier(PollNotifier notifier) { poll_notifier = std::move(notifier); }

  // Set by a successful Open of a Modbus TCP server (modbus-tcp://): the hex
  // exchange then sends its frame's unit id and PDU under an MBAP header and
  // takes as the reply only the frame of that transaction (see SendMbap).
  bool modbus_tcp() const { return mbap_framing; }
  // The frame as the last hex exchange put it on the line when it framed it
  // (MBAP header and all, frame text); empty when it went as typed.
  const std::u16string& last_sent_frame() const { return sent_frame; }

  // From the end of the last exchange's write to the last byte of its reply
  // as the exchange saw it; nullopt when nothing was received (or nothing written).
  std::optional<std::chrono::microseconds> last_reply_time() const { return reply_time; }
  // True when the last hex exchange, without the fast read, ended on the
  // start of its Modbus reply, which with its wire time at the line's rate and
  // response_timeout_ms for the device to start answering needs longer than
  // the fixed wait allows: the read timing, not the device, cut it.
  bool last_reply_cut_short() const { return reply_cut_short; }
  // True from a Close until the next Open: an exchange that ends while it
  // is set was cut short and its result means nothing.
  bool cancelled() const { return cancel.cancelled(); }
  // Runs the exchanges of a window off its thread; only the exchanges (and
  // Open and Close, which wait for the running one) touch the device.
  JobThread& worker() { return exchange_worker; }
  // Ends the worker for good: a running exchange is cancelled and waited
  // for, the jobs not started are dropped, later posts are ignored. For an
  // owner whose jobs' captures go before the port does.
  void EndWork();

  PortList ports;
  // Set by Open and Close; read by the window while an Open runs on the worker.
  std::atomic<bool> opened{false};
  // Read by the exchange on the worker, set by the read-timing dialog.
  std::atomic<int> first_wait_ms{kDefaultReadTiming.first_wait_ms};
  std::atomic<int> poll_interval_ms{kDefaultReadTiming.poll_interval_ms};
  std::atomic<int> max_polls{kDefaultReadTiming.max_polls};
  std::atomic<bool> show_poll_count{false};
  // Fast read: an exchange ends as soon as its reply is complete (a CR, or a
  // Modbus frame as long as its header says), or when nothing has arrived
  // response_timeout_ms after the write; the waits above stay the upper bound.
  std::atomic<bool> fast_read{false};
  // A device that goes while open is waited for (see LoseDevice) rather than
  // failing the exchanges; the consoles then go on quietly.
  std::atomic<bool> reconnect{false};
  std::atomic<int> response_timeout_ms{kDefaultReadTiming.response_timeout_ms};

 private:
  bool Wait(int milliseconds) { return clock->SleepUnlessCancelled(milliseconds, cancel); }
  // Whether the bytes received so far are a whole reply.
  using ReplyCompleteRule = std::function<bool(std::span<const uint8_t>)>;
  struct FastReply {
    std::vector<uint8_t> bytes;
    int wakeups = 0;    // waits that brought input
    bool lost = false;  // ended as the device could deliver no more
  };
  // True (and no reply time) when `got` ended unfinished on a device that
  // has gone.
  bool CutOffByALoss(const FastReply& got, const ReplyCompleteRule& complete);
  // Collects input after a write until `complete` and then `settle` with
  // nothing more (at once for no settle), until `silence` passes with nothing
  // received, or until `limit`; both counted from the write's end.
  FastReply ReadUntilComplete(std::chrono::steady_clock::time_point write_end,
                              const ReplyCompleteRule& complete, std::chrono::milliseconds silence,
                              std::chrono::milliseconds limit, std::chrono::milliseconds settle);
  TextResult FinishTextFast(std::chrono::steady_clock::time_point write_end, std::u16string& reply,
                     const PollNotifier& notify);
  // Opens, purges and configures the device; on failure it is left closed.
  OpenError OpenDevice(const std::u16string& path, const LineSettings& settings);
  HexResult FinishHexFast(std::chrono::steady_clock::time_point write_end,
                    std::span<const uint8_t> request, std::u16string& reply);
  // The hex exchange on a Modbus TCP server: `unit_pdu` under the next
  // transaction id; frames of other transactions are skipped, the reply ends
  // at its length field. kMalformedLength for a frame MBAP cannot carry.
  HexResult SendMbap(std::span<const uint8_t> unit_pdu, std::u16string& reply);

  std::unique_ptr<SerialDevice> device;
  std::unique_ptr<Clock> clock;
  PollNotifier poll_notifier;
  OpenError open_error = OpenError::kNone;
  std::string open_detail;
  std::optional<std::chrono::microseconds> reply_time;
  bool reply_cut_short = false;
  // What the last successful Open opened, for Reopen; the hex exchange times
  // Modbus replies by its line settings.
  std::u16string reopen_path;
  LineSettings reopen_settings;
  std::atomic<bool> mbap_framing{false};
  uint16_t next_transaction = 1;
  std::u16string sent_frame;
  std::atomic<bool> waiting{false};
  std::atomic<bool> ending{false};  // the port is being destroyed
  // Held by an exchange from its purge to its read.
  std::mutex device_mutex;
  // Makes Close and the end of a Reopen exclusive without the device mutex.
  std::mutex state_mutex;
  CancelToken cancel;
  JobThread exchange_worker;  // its end drops the exchanges not started: the port goes
};

// How often a device waited for (see LoseDevice) is tried again, besides
// every hot-plug notice.
inline constexpr std::chrono::milliseconds kReopenInterval{1000};

inline constexpr int kBaudRateCount = 14;

// The ribbon's parity, data-bit and stop-bit lists, in their order: the
// combo index is the index into these tables.
inline constexpr std::array<char, 3> kParityLetters{'E', 'O', 'N'};
inline constexpr std::array<int, 3> kDataBitCounts{6, 7, 8};
inline constexpr std::array<int, 2> kStopBitCounts{1, 2};

// The index of an entry of one of the tables above; -1 when it is not there.
template <typename Table, typename Value>
constexpr int IndexInTable(const Table& table, Value value) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i] == value) return static_cast<int>(i);
  }
  return -1;
}

// What the read-timing dialog accepts for each field.
struct IntRange {
  int min;
  int max;
};
inline constexpr IntRange kFirstWaitRange{100, 500};
inline constexpr IntRange kPollIntervalRange{5, 500};
inline constexpr IntRange kMaxPollsRange{10, 65500};
inline constexpr IntRange kResponseTimeoutRange{10, 5000};

// Baud rate of a baud index; 0 for an index outside the table.
unsigned BaudRateOfIndex(int index);
// The baud index of a rate of the table; -1 for any other rate.
int BaudIndexOfRate(unsigned rate);

// The line settings that the combo-box indices select; false (and `settings`
// unchanged) when an index is outside its table.
bool LineSettingsOfIndices(int baud_index, int parity_index, int data_index, int stop_index,
                           LineSettings& settings);
// The parity of a letter of kParityLetters (either case); nullopt for any other.
std::optional<Parity> ParityOfLetter(char letter);
// True when every setting of `line` is one of the tables above.
bool InLineTables(const LineSettings& line);
// 8 data bits, no parity, one stop bit at `baud`.
constexpr LineSettings EightNoneOne(uint32_t baud) {
  LineSettings line;
  line.baud = baud;
  return line;
}

}  // namespace qelmor
