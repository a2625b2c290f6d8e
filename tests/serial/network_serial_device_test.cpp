// SPDX-License-Identifier: GPL-3.0-or-later
// Network ports against servers we did not write, on the loopback address:
// socat passing raw TCP to a simulated line, ser2net speaking RFC 2217 for
// one. Refusal, a server without RFC 2217 and a server killed mid-exchange
// end in clear failures within their bounds.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "codec/utf8.h"
#include "serial/network_serial_device.h"
#include "serial/serial_port.h"
#include "serial/telnet_com_port.h"
#include "sim/simulated_line.h"
#include "loopback_server.h"

namespace qelmor {
namespace {

namespace fs = std::filesystem;
using ::testing::AnyOf;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using test::FreePort;
using test::RawTcpServer;
using test::Server;

class NetworkPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(line.is_open()) << line.error().message();
    line.AddCharacterDevice(0x01);
    line.AddModbusDevice(1);
    ASSERT_TRUE(line.Start());
    char pattern[] = "/tmp/qelmor-net-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Opens `text` through the port list as the window does (baud index 5 = 9600).
  bool Open(SerialPort& port, const std::string& text, int baud_index = 5) {
    port.ports.AddPort(FromUtf8(text), FromUtf8(text));
    return port.Open(FromUtf8(text), EightNoneOne(BaudRateOfIndex(baud_index)));
  }

  std::unique_ptr<Server> Rfc2217Server(uint16_t port) {
    const fs::path config = dir / "ser2net.yaml";
    std::ofstream(config) << "connection: &line\n"
                          << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << port << "\n"
                          << "  connector: serialdev," << line.device_path() << ",9600n81,local\n";
    return std::make_unique<Server>(std::vector<std::string>{"ser2net", "-n", "-c", config.string(),
                                                             "-P", (dir / "ser2net.pid").string()},
                                    port);
  }

  // The line's speed as the device side sees it.
  speed_t LineSpeed() {
    const int fd = open(line.device_path().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    termios tio{};
    tcgetattr(fd, &tio);
    close(fd);
    return cfgetospeed(&tio);
  }

  sim::SimulatedLine line;
  fs::path dir;
  std::u16string reply;
};

TEST_F(NetworkPorts, RawTcpCarriesBothExchanges) {
  const uint16_t tcp = FreePort();
  auto server = RawTcpServer(tcp, line.device_path());
  SerialPort port;
  ASSERT_TRUE(Open(port, "tcp://127.0.0.1:" + std::to_string(tcp))) << port.last_open_detail();
  ASSERT_EQ(port.SendText(u"$01M", reply), TextResult::kReply);
  EXPECT_EQ(reply, u"!017017\r");
  ASSERT_EQ(port.SendHex(u"01 03 00 00 00 01 84 0A", reply), HexResult::kWritten);
  EXPECT_EQ(reply, u"01 03 02 00 00 b8 44 ");
  reply = u"kept";
  EXPECT_EQ(port.SendText(u"$02M", reply), TextResult::kNothingReceived);
  EXPECT_EQ(reply, u"kept");
}

TEST_F(NetworkPorts, Rfc2217SetsTheServersLineAndExchanges) {
  const uint16_t tcp = FreePort();
  auto server = Rfc2217Server(tcp);
  const std::string url = "rfc2217://127.0.0.1:" + std::to_string(tcp);
  {
    SerialPort port;
    ASSERT_TRUE(Open(port, url, 7)) << port.last_open_detail();  // 19200
    EXPECT_EQ(LineSpeed(), B19200);
    ASSERT_EQ(port.SendText(u"$01M", reply), TextResult::kReply);
    EXPECT_EQ(reply, u"!017017\r");
    // A reply byte 0xFF crosses the telnet escape unharmed: register 255.
    ASSERT_EQ(port.SendHex(u"01 03 00 FF 00 01 B4 3A", reply), HexResult::kWritten);
    EXPECT_EQ(reply, u"01 03 02 00 ff f8 04 ");
  }
  SerialPort port;
  ASSERT_TRUE(Open(port, url, 11)) << port.last_open_detail();  // 115200
  EXPECT_EQ(LineSpeed(), B115200);
  ASSERT_EQ(port.SendText(u"$01M", reply), TextResult::kReply);
}

TEST_F(NetworkPorts, RefusalAndAServerWithoutRfc2217AreNamed) {
  const uint16_t closed = FreePort();
  SerialPort refused;
  EXPECT_FALSE(Open(refused, "tcp://127.0.0.1:" + std::to_string(closed)));
  EXPECT_EQ(refused.last_open_error(), OpenError::kNetwork);
  EXPECT_NE(refused.last_open_detail().find("Connection refused"), std::string::npos)
      << refused.last_open_detail();

  SerialPort malformed;
  EXPECT_FALSE(Open(malformed, "tcp://127.0.0.1"));
  EXPECT_NE(malformed.last_open_detail().find("tcp://HOST:PORT"), std::string::npos);

  // A raw server never answers the option: the open gives up after its bound.
  const uint16_t tcp = FreePort();
  auto server = RawTcpServer(tcp, line.device_path());
  SerialPort port(MakeNetworkSerialDevice({milliseconds(2000), milliseconds(500)}),
                  MakeSystemClock());
  const auto start = Clock::now();
  EXPECT_FALSE(Open(port, "rfc2217://127.0.0.1:" + std::to_string(tcp)));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(port.last_open_error(), OpenError::kNetwork);
  EXPECT_NE(port.last_open_detail().find("does not speak RFC 2217"), std::string::npos)
      << port.last_open_detail();
}

TEST_F(NetworkPorts, AServerKilledMidExchangeFailsWithoutHanging) {
  for (const bool telnet : {false, true}) {
    SCOPED_TRACE(telnet ? "rfc2217" : "tcp");
    const uint16_t tcp = FreePort();
    auto server = telnet ? Rfc2217Server(tcp) : RawTcpServer(tcp, line.device_path());
    SerialPort port;
    ASSERT_TRUE(
        Open(port, (telnet ? "rfc2217://127.0.0.1:" : "tcp://127.0.0.1:") + std::to_string(tcp)))
        << port.last_open_detail();
    ASSERT_EQ(port.SendText(u"$01M", reply), TextResult::kReply);

    // The device answers late; the server dies once the request is through
    // it, while the exchange waits.
    sim::Faults slow;
    slow.delay = milliseconds(600);
    line.set_faults(slow);
    const size_t before = line.received_count();
    std::thread killer([&] {
      line.WaitForReceived(before + 4, std::chrono::seconds(10));
      server->Kill();
    });
    const auto start = Clock::now();
    reply = u"kept";
    EXPECT_EQ(port.SendText(u"$01M", reply), TextResult::kNothingReceived);
    killer.join();
    EXPECT_EQ(reply, u"kept");
    // The port knows it has gone; the next exchange fails at its write, at once.
    EXPECT_TRUE(port.DeviceGone());
    EXPECT_EQ(port.SendText(u"$01M", reply), TextResult::kWriteFailed);
    EXPECT_EQ(port.SendHex(u"01 03 00 00 00 01 84 0A", reply), HexResult::kWriteFailed);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
    line.set_faults({});
  }
}

// A server that never answers the option keeps an Open waiting; closing the
// port, or destroying it, gives that Open up instead of waiting it out.
TEST_F(NetworkPorts, ClosingGivesUpAnOpenThatWaitsOnTheServer) {
  const uint16_t tcp = FreePort();
  auto server = RawTcpServer(tcp, line.device_path());
  const NetworkWaits patient{milliseconds(30000), milliseconds(30000)};
  const std::string url = "rfc2217://127.0.0.1:" + std::to_string(tcp);
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "closed");
    auto port = std::make_unique<SerialPort>(MakeNetworkSerialDevice(patient), MakeSystemClock());
    std::promise<bool> opened;
    port->worker().Post([&] { opened.set_value(Open(*port, url)); });
    std::this_thread::sleep_for(milliseconds(300));  // connected, waiting for the answer
    const auto start = Clock::now();
    if (destroy) {
      port.reset();
    } else {
      port->Close();
    }
    // Far below the 30 s the open would otherwise wait.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(opened.get_future().get());
    if (!destroy) {
      EXPECT_FALSE(port->opened);
      port->worker().Stop();
    }
  }
}

// With reconnect on, a port server that goes and comes back is opened again
// with the port's settings (the RFC 2217 line is set anew) and carries on.
TEST_F(NetworkPorts, APortServerThatComesBackIsReopened) {
  for (const bool telnet : {false, true}) {
    SCOPED_TRACE(telnet ? "rfc2217" : "tcp");
    const uint16_t tcp = FreePort();
    const auto start_server = [&] {
      return telnet ? Rfc2217Server(tcp) : RawTcpServer(tcp, line.device_path());
    };
    auto server = start_server();
    SerialPort port;
    port.reconnect = true;
    ASSERT_TRUE(Open(port,
                     (telnet ? "rfc2217://127.0.0.1:" : "tcp://127.0.0.1:") + std::to_string(tcp),
                     7))  // 19200
        << port.last_open_detail();
    ASSERT_EQ(port.SendText(u"$01M", reply), TextResult::kReply);

    server->Kill();
    for (int i = 0; i < 100 && !port.DeviceGone(); ++i) {
      std::this_thread::sleep_for(milliseconds(20));
    }
    ASSERT_TRUE(port.DeviceGone());
    port.LoseDevice();
    EXPECT_FALSE(port.Reopen());  // refused while the server is away
    EXPECT_TRUE(port.waiting_for_device());

    server = start_server();
    // Tried again and again, as the window does, until the server listens.
    bool back = false;
    for (int i = 0; i < 100 && !back; ++i) {
      back = port.Reopen();
      if (!back) std::this_thread::sleep_for(milliseconds(50));
    }
    ASSERT_TRUE(back) << port.last_open_detail();
    EXPECT_FALSE(port.waiting_for_device());
    if (telnet) {
      EXPECT_EQ(LineSpeed(), B19200);
    }
    EXPECT_EQ(port.SendText(u"$01M", reply), TextResult::kReply);
    EXPECT_EQ(reply, u"!017017\r");
  }
}

// A server that takes the option but keeps its line at 9600 baud, whatever
// is asked: the open fails and says so.
TEST(NetworkPort, ALineTheServerDoesNotTakeFailsTheOpen) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  // Every wait of the server is bounded, so a client that misbehaves fails
  // the test instead of hanging it.
  const auto wait_readable = [](int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 10000) == 1;
  };
  std::thread server([listener, wait_readable] {
    if (!wait_readable(listener)) return;
    const int c = accept(listener, nullptr, nullptr);
    const uint8_t take[] = {telnet::kIac, telnet::kDo, telnet::kComPort};
    [[maybe_unused]] ssize_t w = send(c, take, sizeof take, MSG_NOSIGNAL);
    telnet::Decoder decoder;
    uint8_t buffer[256];
    ssize_t n;
    while (wait_readable(c) && (n = read(c, buffer, sizeof buffer)) > 0) {
      std::vector<uint8_t> data;
      std::vector<telnet::Event> requests;
      decoder.Feed(buffer, static_cast<size_t>(n), data, requests);
      for (const telnet::Event& r : requests) {
        if (r.kind != telnet::Event::Kind::ComPortReply) continue;
        const std::vector<uint8_t> value =
            r.code == telnet::kSetBaudRate ? std::vector<uint8_t>{0, 0, 0x25, 0x80} : r.value;
        const auto reply =
            telnet::ComPortRequest(static_cast<uint8_t>(r.code + telnet::kServerReply), value);
        w = send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
      }
    }
    close(c);
  });
  SerialPort port;
  const std::string url = "rfc2217://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  port.ports.AddPort(FromUtf8(url), FromUtf8(url));
  EXPECT_FALSE(port.Open(FromUtf8(url), EightNoneOne(19200)));  // 19200
  EXPECT_FALSE(port.opened);
  EXPECT_EQ(port.last_open_error(), OpenError::kNetwork);
  EXPECT_NE(port.last_open_detail().find("did not take the line settings"), std::string::npos)
      << port.last_open_detail();
  server.join();  // the failed open closed the connection
  close(listener);
}

// A port server of our own on the loopback address, for the ways a server
// can misbehave: it takes one connection and runs `serve` on it. Every wait
// of the server is bounded, so a client that misbehaves fails the test
// instead of hanging it.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::function<void(int)> serve) {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 1);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    thread = std::thread([this, serve = std::move(serve)] {
      if (!Readable(listener)) return;
      const int c = accept(listener, nullptr, nullptr);
      const timeval bound{10, 0};
      setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
      serve(c);
      close(c);
    });
  }
  ~ScriptedServer() {
    thread.join();
    close(listener);
  }
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::string Url(bool telnet) const {
    return (telnet ? "rfc2217://127.0.0.1:" : "tcp://127.0.0.1:") + std::to_string(port);
  }

  static bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 10000) == 1;
  }
  // Sends `pattern` again and again until the client is gone.
  static void SendForever(int fd, const std::vector<uint8_t>& pattern) {
    std::vector<uint8_t> block;
    while (block.size() < 8192) block.insert(block.end(), pattern.begin(), pattern.end());
    while (send(fd, block.data(), block.size(), MSG_NOSIGNAL) > 0) {
    }
  }
  static void Send(int fd, const std::vector<uint8_t>& bytes) {
    [[maybe_unused]] const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }

 private:
  int listener = -1;
  uint16_t port = 0;
  std::thread thread;
};

// How a scripted RFC 2217 server answers the four line settings.
struct LineAnswers {
  bool reversed = false;      // in the opposite order to the requests
  uint8_t altered = 0;        // this setting is answered with `altered_value`
  std::vector<uint8_t> altered_value;
  uint8_t unanswered = 0;     // this setting is not answered at all
};

// Takes the option, answers the line settings and purges as `answers` says,
// then runs `then` at the first line data (a command), or when the client
// goes.
void ServeRfc2217(int c, const LineAnswers& answers, const std::function<void(int)>& then) {
  ScriptedServer::Send(c, {telnet::kIac, telnet::kDo, telnet::kComPort});
  telnet::Decoder decoder;
  std::vector<telnet::Event> settings;
  uint8_t buffer[512];
  ssize_t n;
  while (ScriptedServer::Readable(c) && (n = read(c, buffer, sizeof buffer)) > 0) {
    std::vector<uint8_t> data;
    std::vector<telnet::Event> requests;
    decoder.Feed(buffer, static_cast<size_t>(n), data, requests);
    for (const telnet::Event& r : requests) {
      if (r.kind != telnet::Event::Kind::ComPortReply) continue;
      if (r.code == telnet::kPurgeData) {
        ScriptedServer::Send(c, telnet::ComPortRequest(telnet::kPurgeData + telnet::kServerReply,
                                                       r.value));
        continue;
      }
      settings.push_back(r);
      if (settings.size() < 4) continue;
      if (answers.reversed) std::reverse(settings.begin(), settings.end());
      for (const telnet::Event& s : settings) {
        if (s.code == answers.unanswered) continue;
        ScriptedServer::Send(
            c, telnet::ComPortRequest(static_cast<uint8_t>(s.code + telnet::kServerReply),
                                      s.code == answers.altered ? answers.altered_value : s.value));
      }
      settings.clear();
    }
    if (!data.empty()) {
      then(c);
      return;
    }
  }
}

// Servers that go wrong in the middle of an exchange: each exchange ends
// within its own waits, saying what happened, and nothing the server sent is
// taken for a reply.
TEST(HostileServers, EndTheExchangeWithTheirReason) {
  const std::string flood = "sent more than any reply can be";
  const std::string lost = "The connection to the port server was lost";
  const auto zeros = [](int c) { ScriptedServer::SendForever(c, {0}); };
  const auto hang_up = [](int) {};
  struct Case {
    const char* name;
    bool telnet;
    std::function<void(int)> then;
    std::string says;
  };
  const Case cases[] = {
      {"zeros without end", false, zeros, flood},
      {"zeros without end", true, zeros, flood},
      {"telnet NOPs without end", true,
       [](int c) { ScriptedServer::SendForever(c, {telnet::kIac, 241}); }, flood},
      {"option offers without end", true,
       [](int c) {
         std::vector<uint8_t> offers;
         for (int code = 0; code < 256; ++code) {
           offers.insert(offers.end(), {telnet::kIac, telnet::kWill, static_cast<uint8_t>(code)});
         }
         ScriptedServer::SendForever(c, offers);
       },
       flood},
      {"a subnegotiation that never ends", true,
       [](int c) {
         ScriptedServer::Send(c, {'!', telnet::kIac, telnet::kSb, telnet::kComPort, 106});
         ScriptedServer::SendForever(c, {'x'});
       },
       flood},
      {"closes mid-exchange", false, hang_up, lost},
      {"closes mid-exchange", true, hang_up, lost},
  };
  for (const Case& c : cases) {
    for (const bool hex : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (c.telnet ? " (rfc2217, " : " (tcp, ") +
                   (hex ? "hex)" : "text)"));
      ScriptedServer server([&c](int fd) {
        if (!c.telnet) {
          if (ScriptedServer::Readable(fd)) c.then(fd);
          return;
        }
        ServeRfc2217(fd, {}, c.then);
      });
      SerialPort port;
      const std::string url = server.Url(c.telnet);
      port.ports.AddPort(FromUtf8(url), FromUtf8(url));
      ASSERT_TRUE(port.Open(FromUtf8(url), EightNoneOne(9600))) << port.last_open_detail();
      // A loaded machine may start the server's part late: the exchanges go
      // on until one sees it. None takes anything the server sent for a reply.
      bool gone = false;
      for (int i = 0; i < 50 && !gone; ++i) {
        std::u16string reply = u"kept";
        if (hex) {
          EXPECT_THAT(port.SendHex(u"01 03 00 00 00 01 84 0A", reply), AnyOf(HexResult::kWriteFailed, HexResult::kWritten));
          EXPECT_FALSE(port.last_reply_time());
        } else {
          EXPECT_THAT(port.SendText(u"$01M", reply), AnyOf(TextResult::kWriteFailed, TextResult::kNothingReceived));
        }
        EXPECT_EQ(reply, u"kept");
        gone = port.DeviceGone();
      }
      EXPECT_TRUE(gone);
      EXPECT_NE(port.GoneDetail().find(c.says), std::string::npos) << port.GoneDetail();
      // The next exchange fails at its write, at once.
      std::u16string reply;
      EXPECT_EQ(port.SendText(u"$01M", reply), TextResult::kWriteFailed);
      port.Close();
    }
  }
}

// The fast read waits on the device and reads as input comes: a flood ends
// it as well, and what it took before is bounded.
TEST(HostileServers, AFloodEndsTheFastRead) {
  ScriptedServer server([](int c) {
    if (ScriptedServer::Readable(c)) ScriptedServer::SendForever(c, {0});
  });
  SerialPort port;
  port.fast_read = true;
  // Silence would end the exchange too: it is given far longer than a
  // loaded machine may take to start the flood.
  port.first_wait_ms = 30000;
  port.response_timeout_ms = 30000;
  const std::string url = server.Url(false);
  port.ports.AddPort(FromUtf8(url), FromUtf8(url));
  ASSERT_TRUE(port.Open(FromUtf8(url), EightNoneOne(9600))) << port.last_open_detail();
  std::u16string reply;
  // What came before the server was cut off is no reply.
  EXPECT_EQ(port.SendText(u"$01M", reply), TextResult::kNothingReceived);
  EXPECT_TRUE(reply.empty());
  EXPECT_TRUE(port.DeviceGone());
  EXPECT_NE(port.GoneDetail().find("sent more than any reply can be"), std::string::npos);
  port.Close();
}

// What an RFC 2217 server makes of the line settings, as the open reports it.
TEST(HostileServers, LineAnswersInAnyOrderAndRefusalsNamed) {
  struct Case {
    const char* name;
    LineAnswers answers;
    bool opens;
    std::string says;
  };
  const Case cases[] = {
      {"all four, in reverse order", {true, 0, {}, 0}, true, ""},
      {"the data bits refused", {false, telnet::kSetDataSize, {8}, 0}, false,
       "did not take the line settings：数据位/data bits 7 → 8"},
      {"the baud rate refused, in reverse order",
       {true, telnet::kSetBaudRate, {0, 0, 0x25, 0x80}, 0},
       false,
       "did not take the line settings：波特率/baud rate 19200 → 9600"},
      {"the parity answered with nothing", {false, telnet::kSetParity, {}, 0}, false,
       "校验位/parity 偶/even → （空）/(empty)"},
      {"the stop bits not answered", {true, 0, {}, telnet::kSetStopSize}, false,
       "did not confirm the line settings：停止位/stop bits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server([&c](int fd) { ServeRfc2217(fd, c.answers, [](int) {}); });
    SerialPort port;
    const std::string url = server.Url(true);
    port.ports.AddPort(FromUtf8(url), FromUtf8(url));
    // 19200 baud, even parity, 7 data bits, 1 stop bit.
    EXPECT_EQ(port.Open(FromUtf8(url), LineSettings{19200, Parity::Even, 7, StopBits::One}), c.opens)
        << port.last_open_detail();
    if (!c.opens) {
      EXPECT_EQ(port.last_open_error(), OpenError::kNetwork);
      EXPECT_NE(port.last_open_detail().find(c.says), std::string::npos)
          << port.last_open_detail();
    }
    port.Close();
  }
}

// A server that floods from the first byte: the open fails and says why.
TEST(HostileServers, AFloodDuringTheOpenFailsIt) {
  ScriptedServer server([](int c) { ScriptedServer::SendForever(c, {0}); });
  SerialPort port;
  const std::string url = server.Url(true);
  port.ports.AddPort(FromUtf8(url), FromUtf8(url));
  EXPECT_FALSE(port.Open(FromUtf8(url), EightNoneOne(9600)));
  EXPECT_EQ(port.last_open_error(), OpenError::kNetwork);
  EXPECT_NE(port.last_open_detail().find("sent more than any reply can be"), std::string::npos)
      << port.last_open_detail();
}

}  // namespace
}  // namespace qelmor
