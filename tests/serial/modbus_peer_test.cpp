// SPDX-License-Identifier: GPL-3.0-or-later
// Modbus exchanges with a slave we did not write: a libmodbus RTU server on
// one pseudo-terminal, our port on another, a bridge copying bytes between
// the two masters (a serial cable between two ports).

#include <gtest/gtest.h>
#include <modbus.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "codec/frame_text.h"
#include "codec/modbus_frame.h"
#include "codec/modbus_reply.h"
#include "pty_peer.h"
#include "serial/serial_port.h"
#include "sim/pseudo_terminal.h"

namespace qelmor::testing {
namespace {

// The main window text of `bytes` with its CRC appended.
std::u16string WithCrc(std::vector<uint8_t> bytes) {
  bytes.resize(bytes.size() + 2);
  AppendCrc(bytes.data(), static_cast<uint16_t>(bytes.size() - 2));
  return FrameText(bytes.data(), bytes.size());
}

class ModbusPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_side.is_open() && our_side.is_open());
    context = modbus_new_rtu(server_side.slave_path().c_str(), 9600, 'N', 8, 1);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(modbus_set_slave(context, 1), 0);
    ASSERT_EQ(modbus_connect(context), 0) << modbus_strerror(errno);
    modbus_set_indication_timeout(context, 0, 50000);
    mapping = modbus_mapping_new(32, 0, 32, 0);
    ASSERT_NE(mapping, nullptr);
    mapping->tab_registers[0] = 0x1234;
    mapping->tab_registers[1] = 0xABCD;
    mapping->tab_bits[0] = 1;
    mapping->tab_bits[2] = 1;

    bridge = std::thread([this] { Bridge(); });
    server = std::thread([this] { Serve(); });

    const std::u16string name = ListPty(port.ports, our_side.slave_path());
    ASSERT_TRUE(port.Open(name, EightNoneOne(9600)));
  }

  void TearDown() override {
    stop = true;
    if (server.joinable()) server.join();
    if (bridge.joinable()) bridge.join();
    if (context != nullptr) {
      modbus_close(context);
      modbus_free(context);
    }
    if (mapping != nullptr) modbus_mapping_free(mapping);
  }

  std::u16string Exchange(const std::u16string& frame) {
    std::u16string reply;
    EXPECT_EQ(port.SendHex(frame, reply), HexResult::kWritten);
    return reply;
  }

  std::u16string Request(int function, int address, int quantity, const std::u16string& data) {
    std::u16string frame;
    BuildRequest(frame, 1, function, address, quantity, data, u"16进制");
    return Exchange(frame);
  }

  void Serve() {
    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    while (!stop) {
      const int length = modbus_receive(context, query);
      if (length > 0) modbus_reply(context, query, length, mapping);
    }
  }

  void Bridge() {
    pollfd fds[2] = {{server_side.master_fd(), POLLIN, 0}, {our_side.master_fd(), POLLIN, 0}};
    while (!stop) {
      if (poll(fds, 2, 10) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if ((fds[i].revents & POLLIN) == 0) continue;
        uint8_t buffer[512];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) WriteAll(fds[1 - i].fd, Bytes(buffer, buffer + n));
      }
    }
  }

  sim::PseudoTerminal server_side;
  sim::PseudoTerminal our_side;
  modbus_t* context = nullptr;
  modbus_mapping_t* mapping = nullptr;
  std::atomic<bool> stop{false};
  std::thread bridge;
  std::thread server;
  SerialPort port;
};

TEST_F(ModbusPeer, ReadAndWriteHoldingRegisters) {
  EXPECT_EQ(Request(3, 0, 2, u""), WithCrc({0x01, 0x03, 0x04, 0x12, 0x34, 0xAB, 0xCD}));

  const std::u16string single = u"01 06 00 01 00 03 98 0b ";
  EXPECT_EQ(Request(6, 1, 1, u"0003"), single);  // a write is echoed

  const std::u16string multiple = Request(16, 4, 2, u"00010002");
  EXPECT_EQ(multiple, WithCrc({0x01, 0x10, 0x00, 0x04, 0x00, 0x02}));

  EXPECT_EQ(Request(3, 0, 6, u""), WithCrc({0x01, 0x03, 0x0C, 0x12, 0x34, 0x00, 0x03, 0x00, 0x00,
                                            0x00, 0x00, 0x00, 0x01, 0x00, 0x02}));
}

TEST_F(ModbusPeer, ReadAndWriteCoils) {
  EXPECT_EQ(Request(1, 0, 3, u""), WithCrc({0x01, 0x01, 0x01, 0x05}));

  EXPECT_EQ(Request(5, 3, 0, u"0001"), WithCrc({0x01, 0x05, 0x00, 0x03, 0xFF, 0x00}));
  EXPECT_EQ(Request(5, 0, 0, u"0000"), WithCrc({0x01, 0x05, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Request(1, 0, 4, u""), WithCrc({0x01, 0x01, 0x01, 0x0C}));

  EXPECT_EQ(Request(15, 8, 10, u"CD01"), WithCrc({0x01, 0x0F, 0x00, 0x08, 0x00, 0x0A}));
  EXPECT_EQ(Request(1, 8, 10, u""), WithCrc({0x01, 0x01, 0x02, 0xCD, 0x01}));
}

TEST_F(ModbusPeer, ExceptionAndBadCrc) {
  // Address beyond the slave's registers: exception 02.
  EXPECT_EQ(Request(3, 100, 1, u""), WithCrc({0x01, 0x83, 0x02}));
  // A frame typed with a wrong CRC goes out as typed; the slave stays silent.
  EXPECT_EQ(Exchange(u"01 03 00 00 00 01 84 0b "), u"");
  // The line is still good for the next request.
  EXPECT_EQ(Request(3, 1, 1, u""), WithCrc({0x01, 0x03, 0x02, 0xAB, 0xCD}));
}

// libmodbus's replies judged by our check, read with the fast read: each ends
// at its last byte, and exceptions are named.
TEST_F(ModbusPeer, FastReadChecksTheSlavesReplies) {
  port.fast_read = true;
  port.response_timeout_ms = 1000;  // libmodbus answers at once; a busy machine may not
  struct Case {
    int function, address, quantity;
    ReplyVerdict verdict;
    std::u16string text;
  };
  const Case cases[] = {
      {3, 0, 2, ReplyVerdict::kGood, u""},
      {1, 0, 3, ReplyVerdict::kGood, u""},
      {3, 100, 1, ReplyVerdict::kException,
       u"异常/Exception 02：非法数据地址/Illegal data address"},
      {4, 0, 1, ReplyVerdict::kException, u"异常/Exception 02：非法数据地址/Illegal data address"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes =
        c.function == 4 ? ReadRequestBytes(1, 4, c.address, c.quantity)
                        : RequestBytes(1, c.function, c.address, c.quantity, u"", u"");
    const std::u16string request = FrameText(bytes.data(), bytes.size());
    const auto start = std::chrono::steady_clock::now();
    const std::u16string reply = Exchange(request);
    const auto took = std::chrono::steady_clock::now() - start;
    const ReplyCheck check = CheckFrameReply(request, reply);
    EXPECT_EQ(check.verdict, c.verdict) << c.function << " " << c.address;
    EXPECT_EQ(ReplyCheckText(check), c.text);
    // Well inside the fixed 300 ms: the reply was complete, nothing more was waited for.
    EXPECT_LT(took, std::chrono::milliseconds(250));
  }
}

// Writes to slave 0: libmodbus takes each and, as the protocol says, answers
// none; the exchange calls that a broadcast, and a read shows the write took.
// Its acknowledgements of the same writes to slave 1 match the requests.
TEST_F(ModbusPeer, BroadcastWritesAreTakenUnanswered) {
  struct Case {
    int function, address, quantity;
    std::u16string data;
    int read_function;
    std::u16string read_back;
  };
  const Case cases[] = {
      {6, 5, 0, u"0042", 3, WithCrc({0x01, 0x03, 0x02, 0x00, 0x42})},
      {16, 6, 2, u"0007", 3, WithCrc({0x01, 0x03, 0x04, 0x00, 0x07, 0x00, 0x07})},
      {5, 9, 0, u"0001", 1, WithCrc({0x01, 0x01, 0x01, 0x01})},
      {15, 10, 3, u"05", 1, WithCrc({0x01, 0x01, 0x01, 0x05})},
  };
  for (const bool fast : {false, true}) {
    port.fast_read = fast;
    port.response_timeout_ms = 100;
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "function " << c.function << (fast ? " fast" : ""));
      const std::vector<uint8_t> broadcast =
          RequestBytes(0, c.function, c.address, c.quantity, c.data, u"16进制");
      const std::u16string request = FrameText(broadcast.data(), broadcast.size());
      const std::u16string reply = Exchange(request);
      EXPECT_EQ(reply, u"");
      EXPECT_EQ(CheckFrameReply(request, reply).verdict, ReplyVerdict::kBroadcast);
      port.response_timeout_ms = 1000;  // libmodbus answers at once; a busy machine may not
      const int quantity = c.quantity == 0 ? 1 : c.quantity;
      const std::vector<uint8_t> read =
          RequestBytes(1, c.read_function, c.address, quantity, u"", u"");
      EXPECT_EQ(Exchange(FrameText(read.data(), read.size())), c.read_back);

      const std::vector<uint8_t> write =
          RequestBytes(1, c.function, c.address, c.quantity, c.data, u"16进制");
      const std::u16string write_text = FrameText(write.data(), write.size());
      EXPECT_EQ(CheckFrameReply(write_text, Exchange(write_text)).verdict, ReplyVerdict::kGood);
      port.response_timeout_ms = 100;
    }
  }
}

}  // namespace
}  // namespace qelmor::testing
