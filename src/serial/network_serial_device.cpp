// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/network_serial_device.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "serial/network_port.h"
#include "serial/socket_stream.h"
#include "serial/telnet_com_port.h"

namespace qelmor {
namespace {

using Clock = std::chrono::steady_clock;
using telnet::Event;

constexpr const char* kLostText =
    "与串口服务器的连接已断开/The connection to the port server was lost";
constexpr const char* kNoRfc2217Text =
    "服务器不支持 RFC 2217/The server does not speak RFC 2217 (COM-PORT-OPTION)";
constexpr const char* kFloodText =
    "串口服务器发送不止，连接已关闭/The port server sent more than any reply can be; the "
    "connection was closed";
// A Modbus TCP server is no port server: its losses are named for what it is.
constexpr const char* kModbusLostText =
    "与Modbus TCP服务器的连接已断开/The connection to the Modbus TCP server was lost";
constexpr const char* kModbusFloodText =
    "Modbus TCP服务器发送不止，连接已关闭/The Modbus TCP server sent more than any reply can "
    "be; the connection was closed";

// What one exchange takes from the socket at most, and what one look at it
// takes: a serial driver's queue holds a few kilobytes, any reply of an
// exchange far less. A server that sends more within one exchange floods.
constexpr size_t kInputLimit = 64 * 1024;
// The server's answers kept until waited for; the oldest go first.
constexpr size_t kEventLimit = 64;
// How long a purge goes on discarding a server that keeps sending; the
// exchange after it sees what is left.
constexpr std::chrono::milliseconds kDrainTime{100};

// How one look at the socket treats line data.
enum class Take {
  Exchange,  // queued; more than the queue holds is a flood, which ends the connection
  Discard,   // dropped (a purge); the look ends quietly at its bound
  Look,      // queued as far as there is room, the rest left on the socket
};

// The events worth keeping: everything else is answered or ignored at once.
bool Kept(const Event& e) {
  return e.kind == Event::Kind::ComPortReply || e.code == telnet::kComPort;
}

std::string NotConfirmedText(const std::vector<telnet::LineRequest>& pending) {
  std::string names;
  for (const telnet::LineRequest& r : pending) {
    names += (names.empty() ? "" : ", ") + telnet::SettingName(r.command);
  }
  return "串口服务器未确认设置/The port server did not confirm the line settings：" + names;
}

std::string RefusedText(const telnet::LineRequest& asked, const std::vector<uint8_t>& answer) {
  return "串口服务器未接受设置/The port server did not take the line settings：" +
         telnet::SettingName(asked.command) + " " +
         telnet::SettingValueText(asked.command, asked.value) + " → " +
         telnet::SettingValueText(asked.command, answer);
}

class NetworkSerialDevice final : public SerialDevice {
 public:
  explicit NetworkSerialDevice(NetworkWaits waits) : waits(waits) {}

  bool Open(const std::u16string& path, OpenError& why) override {
    Close();
    detail.clear();
    const std::optional<NetworkPort> port = ParseNetworkPort(path);
    if (!port) {
      why = OpenError::kNotFound;
      detail =
          "网络串口应写作/A network port is written tcp://HOST:PORT, rfc2217://HOST:PORT or "
          "modbus-tcp://HOST[:PORT]";
      return false;
    }
    if (port->host.size() > kMaxHostNameLength) {
      why = OpenError::kNotFound;
      detail = "主机名过长/The host name is too long (at most " +
               std::to_string(kMaxHostNameLength) + " characters)";
      return false;
    }
    std::string error;
    stream = ConnectTcp(port->host, port->port, waits.connect, error, stop);
    if (!stream) {
      why = OpenError::kNetwork;
      detail = error;
      return false;
    }
    lost = false;
    exchange_bytes = 0;
    purge_answered = true;
    telnet_mode = port->kind == NetworkKind::Rfc2217;
    modbus_server = port->kind == NetworkKind::ModbusTcp;
    if (telnet_mode && !StartComPortOption()) {
      why = OpenError::kNetwork;
      Close();
      return false;
    }
    why = OpenError::kNone;
    return true;
  }

  void Configure(const LineSettings& settings) override {
    confirmed = true;
    if (!stream || !telnet_mode) return;
    std::vector<uint8_t> out;
    std::vector<telnet::LineRequest> pending = telnet::LineRequests(settings);
    for (const telnet::LineRequest& r : pending) {
      const std::vector<uint8_t> bytes = telnet::ComPortRequest(r.command, r.value);
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
    if (!SendRaw(out)) {
      confirmed = false;
      detail = gone_why;
      return;
    }
    // Each setting is confirmed by the server with the value it now uses, in
    // whatever order it answers.
    const auto is_pending = [&pending](const Event& e) {
      return e.kind == Event::Kind::ComPortReply &&
             std::any_of(pending.begin(), pending.end(), [&e](const telnet::LineRequest& r) {
               return r.command + telnet::kServerReply == e.code;
             });
    };
    const Clock::time_point deadline = Clock::now() + waits.answer;
    while (!pending.empty()) {
      const std::optional<Event> answer = AwaitEvent(is_pending, false, deadline);
      if (!answer) {
        confirmed = false;
        detail = lost ? gone_why : NotConfirmedText(pending);
        return;
      }
      const auto asked = std::find_if(pending.begin(), pending.end(), [&answer](const auto& r) {
        return r.command + telnet::kServerReply == answer->code;
      });
      if (answer->value != asked->value) {
        confirmed = false;
        detail = RefusedText(*asked, answer->value);
        return;
      }
      pending.erase(asked);
    }
  }

  bool LineConfirmed() const override { return confirmed; }

  void Purge() override {
    if (!stream) return;
    // Bytes that arrive before the server's answer were sent before it
    // purged: they are dropped with the rest. A server that once left a purge
    // unanswered is not waited for again: every exchange begins with one.
    if (telnet_mode && SendRaw(telnet::ComPortRequest(telnet::kPurgeData, {telnet::kPurgeBoth})) &&
        purge_answered) {
      purge_answered = AwaitReply(telnet::kPurgeData + telnet::kServerReply, true).has_value();
    }
    const Clock::time_point until = Clock::now() + kDrainTime;
    while (!Pump(Take::Discard) && Clock::now() < until) {
    }
    input.clear();
    exchange_bytes = 0;
  }

  bool Write(const uint8_t* data, size_t count) override {
    if (!stream || lost) return false;
    Pump(Take::Exchange);  // notices a server that has gone since the last exchange
    if (lost || count == 0) return !lost;
    if (telnet_mode) return SendRaw(telnet::EscapeData(data, count), WriteTimeout(count));
    if (!stream->Send(data, count, WriteTimeout(count))) Lose(LostText());
    return !lost;
  }

  size_t QueuedBytes() override {
    Pump(Take::Exchange);
    return input.size();
  }

  size_t Read(uint8_t* data, size_t count) override {
    Pump(Take::Exchange);
    const size_t n = std::min(count, input.size());
    std::copy_n(input.begin(), n, data);
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
  }

  bool WaitForInput(std::chrono::milliseconds timeout) override {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      Pump(Take::Exchange, std::max(left, std::chrono::milliseconds(0)));
      if (!input.empty()) return true;
      if (!stream || lost || left.count() <= 0) return false;
    }
  }

  void Close() override {
    stream.reset();
    input.clear();
    events.clear();
    decoder = telnet::Decoder();
    answered.clear();
  }

  std::string FailureDetail() const override { return detail; }
  std::string GoneDetail() const override { return lost ? gone_why : ""; }
  void SetStopCheck(StopCheck check) override { stop = std::move(check); }

  bool Gone() override {
    // Between exchanges a server may send what nobody reads yet: only as much
    // as the queue holds is taken, so that is no flood.
    Pump(Take::Look);
    return stream != nullptr && lost;
  }

 private:
  bool SendRaw(const std::vector<uint8_t>& bytes,
               std::chrono::milliseconds timeout = WriteTimeout(0)) {
    if (!lost && !stream->Send(bytes.data(), bytes.size(), timeout)) Lose(LostText());
    return !lost;
  }

  void Lose(const char* why) {
    lost = true;
    gone_why = why;
  }

  const char* LostText() const { return modbus_server ? kModbusLostText : kLostText; }

  // What a flooding server sent is no reply: none of it is kept.
  void Flood() {
    input.clear();
    Lose(modbus_server ? kModbusFloodText : kFloodText);
  }

  // Takes what has arrived (waiting up to `wait` for the first bytes), at
  // most kInputLimit bytes: line data as `take` says, negotiation into
  // `events`, answered at once. False when it stopped at that bound with
  // the server perhaps still sending. An exchange floods once kInputLimit
  // bytes came since its purge, however often it reads.
  bool Pump(Take take, std::chrono::milliseconds wait = std::chrono::milliseconds(0)) {
    if (!stream || lost) return true;
    uint8_t buffer[4096];
    std::vector<uint8_t> data;
    for (size_t taken = 0; taken < kInputLimit;) {
      size_t want = std::min(sizeof buffer, kInputLimit - taken);
      if (take == Take::Look) want = std::min(want, kInputLimit - input.size());
      if (want == 0) return false;
      const long n = stream->Receive(buffer, want, wait);
      wait = std::chrono::milliseconds(0);
      if (n < 0) {
        Lose(LostText());
        return true;
      }
      if (n == 0) return true;
      taken += static_cast<size_t>(n);
      if (take == Take::Exchange && (exchange_bytes += static_cast<size_t>(n)) >= kInputLimit) {
        Flood();
        return true;
      }
      data.clear();
      if (telnet_mode) {
        std::vector<Event> arrived;
        decoder.Feed(buffer, static_cast<size_t>(n), data, arrived);
        Keep(arrived);
      } else {
        data.assign(buffer, buffer + n);
      }
      if (take != Take::Discard) input.insert(input.end(), data.begin(), data.end());
    }
    return false;
  }

  void Keep(const std::vector<Event>& arrived) {
    for (const Event& e : arrived) {
      Answer(e);
      if (!Kept(e)) continue;
      if (events.size() == kEventLimit) events.erase(events.begin());
      events.push_back(e);
    }
  }

  // Agrees to binary data and the COM-PORT-OPTION, refuses everything else;
  // each option is answered once, so two ends cannot loop.
  void Answer(const Event& e) {
    using Kind = Event::Kind;
    if (e.kind != Kind::Do && e.kind != Kind::Will) return;
    const bool ours = e.kind == Kind::Do;
    const auto key = std::make_pair(ours, e.code);
    if (answered.count(key)) return;
    answered.insert(key);
    const bool agree = ours ? (e.code == telnet::kBinary || e.code == telnet::kComPort)
                            : (e.code == telnet::kBinary || e.code == telnet::kSuppressGoAhead);
    const uint8_t verb =
        ours ? (agree ? telnet::kWill : telnet::kWont) : (agree ? telnet::kDo : telnet::kDont);
    SendRaw({telnet::kIac, verb, e.code});
  }

  // Waits until `deadline` for the first event `match` accepts, removing it
  // and everything before it. With `drop_data`, line data that arrives
  // meanwhile is discarded.
  std::optional<Event> AwaitEvent(const std::function<bool(const Event&)>& match, bool drop_data,
                                  Clock::time_point deadline) {
    for (;;) {
      const auto found = std::find_if(events.begin(), events.end(), match);
      if (found != events.end()) {
        Event e = *found;
        events.erase(events.begin(), found + 1);
        return e;
      }
      if (drop_data) input.clear();
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (lost || left.count() <= 0 || (stop && stop())) return std::nullopt;
      Pump(drop_data ? Take::Discard : Take::Exchange, std::min(left, kStopCheckSlice));
    }
  }

  std::optional<std::vector<uint8_t>> AwaitReply(uint8_t code, bool drop_data) {
    const auto e = AwaitEvent(
        [code](const Event& e) { return e.kind == Event::Kind::ComPortReply && e.code == code; },
        drop_data, Clock::now() + waits.answer);
    if (!e) return std::nullopt;
    return e->value;
  }

  // Offers the COM-PORT-OPTION and binary data both ways; true once the
  // server has taken the option.
  bool StartComPortOption() {
    answered = {{true, telnet::kComPort}, {true, telnet::kBinary}, {false, telnet::kBinary}};
    if (!SendRaw({telnet::kIac, telnet::kWill, telnet::kComPort, telnet::kIac, telnet::kWill,
                  telnet::kBinary, telnet::kIac, telnet::kDo, telnet::kBinary})) {
      detail = gone_why;
      return false;
    }
    const auto e = AwaitEvent(
        [](const Event& e) {
          return e.code == telnet::kComPort &&
                 (e.kind == Event::Kind::Do || e.kind == Event::Kind::Dont);
        },
        false, Clock::now() + waits.answer);
    if (e && e->kind == Event::Kind::Do) return true;
    detail = lost ? gone_why : kNoRfc2217Text;
    return false;
  }

  NetworkWaits waits;
  StopCheck stop;
  std::unique_ptr<SocketStream> stream;
  bool telnet_mode = false;
  bool modbus_server = false;
  bool lost = false;
  bool confirmed = true;
  bool purge_answered = true;
  std::deque<uint8_t> input;
  size_t exchange_bytes = 0;  // taken from the socket since the last purge
  std::vector<Event> events;
  telnet::Decoder decoder;
  std::set<std::pair<bool, uint8_t>> answered;  // (about our side, option)
  std::string detail;
  const char* gone_why = "";
};

}  // namespace

std::unique_ptr<SerialDevice> MakeNetworkSerialDevice(NetworkWaits waits) {
  return std::make_unique<NetworkSerialDevice>(waits);
}

}  // namespace qelmor
