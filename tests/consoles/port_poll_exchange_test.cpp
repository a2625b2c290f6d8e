// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/port_poll_exchange.h"

#include <gtest/gtest.h>

#include "codec/modbus_frame.h"
#include "fake_line.h"

namespace qelmor {
namespace {

using testing::FakeDevice;
using testing::FakeLine;
using testing::NoSleep;
using Line = PollAnswer::Line;

// A read of one register at 0 from slave 1, function 3; its last two bytes are the CRC.
const std::vector<uint8_t> kRequest = ReadRequestBytes(1, 3, 0, 1);

// Slave 1, function 3, byte count 2, value 0x1234, with the CRC of the first five bytes written
// into the last two.
std::string GoodReply() {
  uint8_t reply[7] = {1, 3, 2, 0x12, 0x34};
  AppendCrc(reply, 5);
  return std::string(reinterpret_cast<const char*>(reply), sizeof reply);
}

TEST(PortPollExchange, TellsAReplyFromSilenceAGoneDeviceAndAFailedWrite) {
  struct Case {
    const char* what;
    bool answers;
    bool gone;
    bool fail_writes;
    Line want;
  };
  // Without an answer the line stays silent. A gone device outranks a reply it would have given,
  // and a failed write is told apart from both.
  const Case cases[] = {
      {"reply", true, false, false, Line::kReply},
      {"silence", false, false, false, Line::kNoReply},
      {"gone", true, true, false, Line::kDeviceGone},
      {"write failed", true, false, true, Line::kWriteFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto line = std::make_shared<FakeLine>();
    if (c.answers) line->answer = [](const std::string&) { return GoodReply(); };
    auto port = testing::OpenFakePort(line);
    // The short timeout ends the silence case after 10 ms.
    port->response_timeout_ms = 10;
    line->gone = c.gone;
    line->fail_writes = c.fail_writes;
    PortPollExchange exchange(*port);
    const PollAnswer answer = exchange.Exchange(kRequest);
    EXPECT_EQ(answer.line, c.want);
    if (c.want == Line::kReply) {
      const std::string bytes = GoodReply();
      EXPECT_EQ(answer.reply, std::vector<uint8_t>(bytes.begin(), bytes.end()));
      // On a plain port the request goes out unchanged, CRC included.
      EXPECT_EQ(line->writes.at(0), std::string(kRequest.begin(), kRequest.end()));
    }
  }
}

TEST(PortPollExchange, UsesTheFastReadAndGivesTheConsolesTheirSettingBack) {
  for (const bool console_fast : {false, true}) {
    auto line = std::make_shared<FakeLine>();
    auto port = testing::OpenFakePort(line);
    bool fast_while_polling = false;
    // Records fast_read at the moment the line answers, which is inside the exchange.
    line->answer = [&](const std::string&) {
      fast_while_polling = port->fast_read;
      return GoodReply();
    };
    port->fast_read = console_fast;
    PortPollExchange exchange(*port);
    EXPECT_EQ(exchange.Exchange(kRequest).line, Line::kReply);
    EXPECT_TRUE(fast_while_polling);
    // Afterwards fast_read is back to the console's value, whether that was off or on.
    EXPECT_EQ(port->fast_read.load(), console_fast);
  }
}

TEST(PortPollExchange, AClosedPortEndsThePolls) {
  auto line = std::make_shared<FakeLine>();
  auto port = testing::OpenFakePort(line);
  // Closing before the exchange yields kClosed, which PollScheduler treats as the end of polling.
  port->Close();
  PortPollExchange exchange(*port);
  EXPECT_EQ(exchange.Exchange(kRequest).line, Line::kClosed);
}

// On a Modbus TCP server the poll goes out as unit id and PDU under an MBAP
// header, and the reply comes back as the RTU frame the reply check reads;
// a reply whose header is not the request's is named, never judged as values.
TEST(PortPollExchange, OnModbusTcpSendsMbapAndNamesAWrongHeader) {
  struct Case {
    const char* what;
    // Two bytes of protocol id, then two of length. Length 5 counts the unit id plus the four PDU
    // bytes that follow, 03 02 12 34.
    std::string header;  // after the request's transaction id
    ReplyVerdict verdict;
    ReplyFault fault;
  };
  const Case cases[] = {
      {"good", std::string("\x00\x00\x00\x05", 4), ReplyVerdict::kGood, ReplyFault::kNone},
      {"protocol 1", std::string("\x00\x01\x00\x05", 4), ReplyVerdict::kBad,
       ReplyFault::kBadHeader},
      {"length short", std::string("\x00\x00\x00\x04", 4), ReplyVerdict::kBad,
       ReplyFault::kWrongLength},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto line = std::make_shared<FakeLine>();
    SerialPort port{std::make_unique<FakeDevice>(line), std::make_unique<NoSleep>()};
    ASSERT_TRUE(port.OpenPath(u"modbus-tcp://gateway", EightNoneOne(9600)));
    port.response_timeout_ms = 10;
    line->answer = [&](const std::string& request) {
      // The reply echoes the request's two transaction-id bytes, so only the chosen header bytes
      // differ between cases.
      return request.substr(0, 2) + c.header + std::string("\x01\x03\x02\x12\x34", 5);
    };
    PortPollExchange exchange(port);
    const PollAnswer answer = exchange.Exchange(kRequest);
    // The MBAP header holds transaction 1, protocol 0 and length 6, followed by the request
    // without its CRC: unit id plus five PDU bytes.
    EXPECT_EQ(line->writes.at(0),
              std::string("\x00\x01\x00\x00\x00\x06", 6) +
                  std::string(kRequest.begin(), kRequest.end() - 2));
    ASSERT_EQ(answer.line, Line::kReply);
    // The answer still reaches the line as kReply; CheckAnswer flags header faults against the
    // recognised request.
    const ReplyCheck check = CheckAnswer(*RecogniseRequest(kRequest), answer);
    EXPECT_EQ(check.verdict, c.verdict);
    EXPECT_EQ(check.fault, c.fault);
    if (c.verdict == ReplyVerdict::kGood) {
      const std::string bytes = GoodReply();
      // A good reply is rebuilt as the RTU frame GoodReply gives, CRC included.
      EXPECT_EQ(answer.reply, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
  }
}

}  // namespace
}  // namespace qelmor
