// SPDX-License-Identifier: GPL-3.0-or-later
// Modbus TCP against servers we did not write (pymodbus's, libmodbus's) and
// against servers of ours that answer late, under another transaction id,
// flood, or drop the connection.

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "codec/frame_text.h"
#include "codec/mbap.h"
#include "codec/utf8.h"
#include "consoles/line_result.h"
#include "consoles/modbus_console.h"
#include "loopback_server.h"
#include "serial/serial_port.h"

namespace qelmor {
namespace {

using test::FreePort;
using test::Server;

constexpr const char* kPeers = QELMOR_MODBUS_TCP_PEERS;  // the Python servers
constexpr const char* kLibmodbusServer = QELMOR_LIBMODBUS_TCP_SERVER;

std::unique_ptr<Server> Peer(const std::string& mode, uint16_t port) {
  if (mode == "libmodbus") {
    return std::make_unique<Server>(std::vector<std::string>{kLibmodbusServer, std::to_string(port)},
                                    port);
  }
  return std::make_unique<Server>(
      std::vector<std::string>{"/usr/bin/python3", kPeers, mode, std::to_string(port)}, port);
}

// Opens the server on loopback port `tcp` with the fast read as given and
// `timeout_ms` as its response time-out.
bool Open(SerialPort& port, uint16_t tcp, bool fast = false, int timeout_ms = 100) {
  const std::u16string url = FromUtf8("modbus-tcp://127.0.0.1:" + std::to_string(tcp));
  port.fast_read = fast;
  port.response_timeout_ms = timeout_ms;
  port.ports.AddPort(url, url);
  return port.Open(url, EightNoneOne(9600));
}

// The bytes of a frame text.
std::vector<uint8_t> Bytes(const std::u16string& text) {
  return ParseFrameText(text).bytes;
}

uint16_t TransactionOf(const std::u16string& frame) {
  const auto header = ReadMbapHeader(Bytes(frame));
  return header ? header->transaction : 0xFFFF;
}

// The exchange of one request (unit id and PDU, frame text) and what the
// console makes of its reply in format 1 (HEX).
struct Heard {
  LineResult line;
  ModbusReplyView view;
};
Heard Exchange(SerialPort& port, const std::u16string& unit_pdu) {
  Heard heard;
  heard.line = SendHexOnLine(port, unit_pdu);
  heard.view = ModbusConsole::ViewMbapReply(heard.line.sent, heard.line.reply, 1);
  return heard;
}

class ForeignServers : public testing::TestWithParam<const char*> {};

TEST_P(ForeignServers, ReadWriteAndExceptionsUnderCountingTransactionIds) {
  const uint16_t tcp = FreePort();
  const auto server = Peer(GetParam(), tcp);
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast read" : "fixed wait");
    SerialPort port;
    ASSERT_TRUE(Open(port, tcp, fast, 2000)) << port.last_open_detail();
    EXPECT_TRUE(port.modbus_tcp());

    // The first exchange may meet a server still starting: the fixed wait
    // is 300 ms, so a read is tried until it is answered.
    Heard read;
    for (int i = 0; i < 20 && read.line.reply.empty(); ++i) {
      read = Exchange(port, u"01 03 00 02 00 03");
    }
    ASSERT_EQ(read.line.result, ExchangeResult::kWritten);
    EXPECT_EQ(read.view.check.verdict, ReplyVerdict::kGood) << ToUtf8(read.line.reply);
    EXPECT_EQ(read.view.response, u"0002 0003 0004 ");
    const uint16_t first = TransactionOf(read.line.sent);
    EXPECT_EQ(read.line.sent.substr(5), u" 00 00 00 06 01 03 00 02 00 03 ");

    // Input registers, counted on by one transaction each.
    const Heard inputs = Exchange(port, u"01 04 00 00 00 02");
    EXPECT_EQ(inputs.view.response, u"8000 8001 ");
    EXPECT_EQ(TransactionOf(inputs.line.sent), first + 1);
    EXPECT_EQ(TransactionOf(inputs.line.reply), first + 1);

    // Unit ids 0 and 255 pass as typed; both servers answer any.
    for (const std::u16string unit : {u"00", u"ff"}) {
      const Heard gateway = Exchange(port, unit + u" 03 00 05 00 01");
      EXPECT_EQ(gateway.line.sent.substr(18, 2), unit);
      EXPECT_EQ(gateway.view.check.verdict, ReplyVerdict::kGood) << ToUtf8(gateway.line.reply);
      EXPECT_EQ(gateway.view.response, u"0005 ");
    }

    const Heard beyond = Exchange(port, u"01 03 03 e8 00 01");  // register 1000
    EXPECT_EQ(beyond.view.check.verdict, ReplyVerdict::kException);
    EXPECT_EQ(beyond.view.check.exception_code, 2);

    const Heard write = Exchange(port, u"01 06 00 07 ab cd");
    EXPECT_EQ(write.view.check.verdict, ReplyVerdict::kGood) << ToUtf8(write.line.reply);
    EXPECT_EQ(Exchange(port, u"01 03 00 07 00 01").view.response, u"ABCD ");
    Exchange(port, u"01 06 00 07 00 07");
    port.Close();
  }
}

INSTANTIATE_TEST_SUITE_P(Peers, ForeignServers, testing::Values("pymodbus", "libmodbus"));

// A reply that comes after its request was given up reaches the next
// request: it is skipped, never taken for that one.
TEST(LyingServers, AStaleReplyIsNeverTakenForTheCurrentOne) {
  const uint16_t tcp = FreePort();
  const auto server = Peer("late", tcp);
  SerialPort port;
  ASSERT_TRUE(Open(port, tcp, true, 50)) << port.last_open_detail();
  // The server answers each request when the next one comes, carrying the
  // transaction id in the registers: every reply taken must carry its own.
  int answered = 0;
  for (int i = 0; i < 8; ++i) {
    const Heard heard = Exchange(port, u"01 03 00 00 00 02");
    if (heard.line.reply.empty()) continue;
    const uint16_t tid = TransactionOf(heard.line.sent);
    EXPECT_EQ(TransactionOf(heard.line.reply), tid);
    EXPECT_EQ(heard.view.check.verdict, ReplyVerdict::kGood);
    const std::vector<uint8_t> bytes = Bytes(heard.line.reply);
    ASSERT_EQ(bytes.size(), 13u);
    EXPECT_EQ(bytes[9] << 8 | bytes[10], tid) << "a stale reply was taken";
    ++answered;
  }
  // Each request's own reply comes only with the next request: none is
  // answered in time, and nothing else is taken for it.
  EXPECT_EQ(answered, 0);
}

// Out of order: a stale reply just before the right one, in one send.
TEST(LyingServers, TheRightReplyAfterAStaleOneIsTaken) {
  const uint16_t tcp = FreePort();
  const auto server = Peer("stale", tcp);
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast read" : "fixed wait");
    SerialPort port;
    ASSERT_TRUE(Open(port, tcp, fast, 2000)) << port.last_open_detail();
    for (int i = 0; i < 4; ++i) {
      const Heard heard = Exchange(port, u"01 03 00 00 00 01");
      const uint16_t tid = TransactionOf(heard.line.sent);
      EXPECT_EQ(heard.view.check.verdict, ReplyVerdict::kGood) << ToUtf8(heard.line.reply);
      const std::vector<uint8_t> bytes = Bytes(heard.line.reply);
      ASSERT_EQ(bytes.size(), 11u);
      EXPECT_EQ(bytes[9] << 8 | bytes[10], tid);
    }
    port.Close();
  }
}

TEST(LyingServers, AReplyUnderAnotherTransactionIdIsNoReply) {
  const uint16_t tcp = FreePort();
  const auto server = Peer("wrong-tid", tcp);
  SerialPort port;
  ASSERT_TRUE(Open(port, tcp, true, 100)) << port.last_open_detail();
  for (int i = 0; i < 3; ++i) {
    const Heard heard = Exchange(port, u"01 03 00 00 00 01");
    EXPECT_EQ(heard.line.result, ExchangeResult::kWritten);
    EXPECT_TRUE(heard.line.reply.empty()) << ToUtf8(heard.line.reply);
    EXPECT_EQ(heard.view.check.verdict, ReplyVerdict::kNoReply);
    EXPECT_FALSE(heard.line.device_gone);
  }
}

TEST(LyingServers, FloodAndDropsEndTheExchangeNamingTheLoss) {
  struct Case {
    const char* mode;
    std::string says;
  };
  const Case cases[] = {
      {"flood", "The Modbus TCP server sent more than any reply can be"},
      {"drop-once", "The connection to the Modbus TCP server was lost"},
      {"half", "The connection to the Modbus TCP server was lost"},
  };
  for (const Case& c : cases) {
    for (const bool fast : {false, true}) {
      SCOPED_TRACE(std::string(c.mode) + (fast ? ", fast read" : ", fixed wait"));
      const uint16_t tcp = FreePort();
      const auto server = Peer(c.mode, tcp);
      SerialPort port;
      ASSERT_TRUE(Open(port, tcp, fast, 5000)) << port.last_open_detail();
      // The loss may be seen by the next exchange on a loaded machine.
      Heard heard;
      for (int i = 0; i < 20 && !heard.line.device_gone; ++i) {
        heard = Exchange(port, u"01 03 00 00 00 01");
        EXPECT_TRUE(heard.line.reply.empty()) << ToUtf8(heard.line.reply);
      }
      EXPECT_TRUE(heard.line.device_gone);
      EXPECT_NE(heard.line.gone_detail.find(c.says), std::string::npos) << heard.line.gone_detail;
    }
  }
}

TEST(LyingServers, AServerThatDroppedTheConnectionIsReconnected) {
  const uint16_t tcp = FreePort();
  const auto server = Peer("drop-once", tcp);
  SerialPort port;
  ASSERT_TRUE(Open(port, tcp, true, 5000)) << port.last_open_detail();
  Heard heard;
  for (int i = 0; i < 20 && !heard.line.device_gone; ++i) heard = Exchange(port, u"01 03 00 00 00 01");
  ASSERT_TRUE(heard.line.device_gone);
  // As the window does: the device released and reopened on the port's worker.
  port.LoseDevice();
  bool back = false;
  for (int i = 0; i < 100 && !back; ++i) {
    std::promise<bool> reopened;
    port.worker().Post([&] { reopened.set_value(port.Reopen()); });
    back = reopened.get_future().get();
  }
  ASSERT_TRUE(back);
  EXPECT_TRUE(port.modbus_tcp());
  const Heard again = Exchange(port, u"01 03 00 00 00 01");
  EXPECT_EQ(again.view.check.verdict, ReplyVerdict::kGood) << ToUtf8(again.line.reply);
}

TEST(ModbusTcpPort, FramesOnlyWhatMbapCanCarry) {
  const uint16_t tcp = FreePort();
  const auto server = Peer("pymodbus", tcp);
  SerialPort port;
  ASSERT_TRUE(Open(port, tcp)) << port.last_open_detail();
  std::u16string reply;
  EXPECT_EQ(port.SendHex(u"01", reply), HexResult::kMalformedLength);  // no function code
  std::u16string longest;
  for (size_t i = 0; i < kMaxUnitPdu + 1; ++i) longest += u"01 ";
  EXPECT_EQ(port.SendHex(longest, reply), HexResult::kMalformedLength);
  EXPECT_EQ(port.SendHex(u"01 0g", reply), HexResult::kIllegalGroup);
}

}  // namespace
}  // namespace qelmor
