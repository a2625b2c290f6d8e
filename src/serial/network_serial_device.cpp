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

std::string Hostport(const NetworkPort& port) {
  const bool v6 = port.host.find(':') != std::string::npos;
  return (v6 ? "[" + port.host + "]" : port.host) + ":" + std::to_string(port.port);
}

class NetworkSerialDevice final : public SerialDevice {
 public:
  explicit NetworkSerialDevice(NetworkWaits waits) : waits(waits) {}

  bool Open(const std::u16string& path, OpenError& why) override {
    Close();
    detail.clear();
    const std::optional<NetworkPort> port = ParseNetworkPort(path);
    if (!port) {
      why = OpenError::NotFound;
      detail = "网络串口应写作/A network port is written tcp://HOST:PORT or rfc2217://HOST:PORT";
      return false;
    }
    std::string error;
    stream = ConnectTcp(port->host, port->port, waits.connect, error, stop);
    if (!stream) {
      why = OpenError::Network;
      detail = error + " (" + Hostport(*port) + ")";
      return false;
    }
    lost = false;
    purge_answered = true;
    telnet_mode = port->kind == NetworkKind::Rfc2217;
    if (telnet_mode && !StartComPortOption()) {
      why = OpenError::Network;
      detail += " (" + Hostport(*port) + ")";
      stream.reset();
      return false;
    }
    why = OpenError::None;
    return true;
  }

  void Configure(const LineSettings& settings) override {
    confirmed = true;
    if (!stream || !telnet_mode) return;
    std::vector<uint8_t> out;
    const std::vector<telnet::LineRequest> requests = telnet::LineRequests(settings);
    for (const telnet::LineRequest& r : requests) {
      const std::vector<uint8_t> bytes = telnet::ComPortRequest(r.command, r.value);
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
    if (!SendRaw(out)) {
      confirmed = false;
      detail = kLostText;
      return;
    }
    // Each setting is confirmed by the server with the value it now uses.
    for (const telnet::LineRequest& r : requests) {
      const std::optional<std::vector<uint8_t>> answer =
          AwaitReply(static_cast<uint8_t>(r.command + telnet::kServerReply), false);
      if (!answer || *answer != r.value) {
        confirmed = false;
        detail = answer ? "串口服务器未接受设置/The port server did not take the line settings"
                        : "串口服务器未确认设置/The port server did not confirm the line settings";
        return;
      }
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
    Pump();
    input.clear();
  }

  bool Write(const uint8_t* data, size_t count) override {
    if (!stream || lost) return false;
    Pump();  // notices a server that has gone since the last exchange
    if (lost || count == 0) return !lost;
    if (telnet_mode) return SendRaw(telnet::EscapeData(data, count), WriteTimeout(count));
    if (!stream->Send(data, count, WriteTimeout(count))) lost = true;
    return !lost;
  }

  size_t QueuedBytes() override {
    Pump();
    return input.size();
  }

  size_t Read(uint8_t* data, size_t count) override {
    Pump();
    const size_t n = std::min(count, input.size());
    std::copy_n(input.begin(), n, data);
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
  }

  void Close() override {
    stream.reset();
    input.clear();
    events.clear();
    decoder = telnet::Decoder();
    answered.clear();
  }

  std::string FailureDetail() const override { return detail; }
  void SetStopCheck(StopCheck check) override { stop = std::move(check); }

  bool Gone() override {
    Pump();
    return stream != nullptr && lost;
  }

 private:
  bool SendRaw(const std::vector<uint8_t>& bytes,
               std::chrono::milliseconds timeout = WriteTimeout(0)) {
    if (lost || !stream->Send(bytes.data(), bytes.size(), timeout)) lost = true;
    return !lost;
  }

  // Takes what has arrived (waiting up to `wait` for the first bytes):
  // line data into `input`, negotiation into `events`, answered at once.
  void Pump(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) {
    if (!stream || lost) return;
    uint8_t buffer[4096];
    for (;;) {
      const long n = stream->Receive(buffer, sizeof buffer, wait);
      wait = std::chrono::milliseconds(0);
      if (n < 0) {
        lost = true;
        return;
      }
      if (n == 0) return;
      if (!telnet_mode) {
        input.insert(input.end(), buffer, buffer + n);
        continue;
      }
      std::vector<uint8_t> data;
      std::vector<Event> arrived;
      decoder.Feed(buffer, static_cast<size_t>(n), data, arrived);
      input.insert(input.end(), data.begin(), data.end());
      for (const Event& e : arrived) Answer(e);
      events.insert(events.end(), arrived.begin(), arrived.end());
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

  // Waits up to the answer bound for the first event `match` accepts,
  // removing it and everything before it. With `drop_data`, line data that
  // arrives meanwhile is discarded.
  std::optional<Event> AwaitEvent(const std::function<bool(const Event&)>& match, bool drop_data) {
    const Clock::time_point deadline = Clock::now() + waits.answer;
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
      Pump(std::min(left, kStopCheckSlice));
    }
  }

  std::optional<std::vector<uint8_t>> AwaitReply(uint8_t code, bool drop_data) {
    const auto e = AwaitEvent(
        [code](const Event& e) { return e.kind == Event::Kind::ComPortReply && e.code == code; },
        drop_data);
    if (!e) return std::nullopt;
    return e->value;
  }

  // Offers the COM-PORT-OPTION and binary data both ways; true once the
  // server has taken the option.
  bool StartComPortOption() {
    answered = {{true, telnet::kComPort}, {true, telnet::kBinary}, {false, telnet::kBinary}};
    if (!SendRaw({telnet::kIac, telnet::kWill, telnet::kComPort, telnet::kIac, telnet::kWill,
                  telnet::kBinary, telnet::kIac, telnet::kDo, telnet::kBinary})) {
      detail = kLostText;
      return false;
    }
    const auto e = AwaitEvent(
        [](const Event& e) {
          return e.code == telnet::kComPort &&
                 (e.kind == Event::Kind::Do || e.kind == Event::Kind::Dont);
        },
        false);
    if (e && e->kind == Event::Kind::Do) return true;
    detail = lost && !e ? kLostText : kNoRfc2217Text;
    return false;
  }

  NetworkWaits waits;
  StopCheck stop;
  std::unique_ptr<SocketStream> stream;
  bool telnet_mode = false;
  bool lost = false;
  bool confirmed = true;
  bool purge_answered = true;
  std::deque<uint8_t> input;
  std::vector<Event> events;
  telnet::Decoder decoder;
  std::set<std::pair<bool, uint8_t>> answered;  // (about our side, option)
  std::string detail;
};

}  // namespace

std::unique_ptr<SerialDevice> MakeNetworkSerialDevice(NetworkWaits waits) {
  return std::make_unique<NetworkSerialDevice>(waits);
}

}  // namespace qelmor
