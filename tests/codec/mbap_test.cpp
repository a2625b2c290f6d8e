// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/mbap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/frame_text.h"
#include "codec/modbus_request_check.h"

namespace qelmor {
namespace {

// Only the bytes of ParseFrameText's result are kept, so each text here is written as well-formed
// two-digit groups.
std::vector<uint8_t> Bytes(const std::u16string& text) {
  return ParseFrameText(text).bytes;
}

// Writes each byte as two lowercase hex digits and a space, as ParseFrameText reads them back, so
// {0x1A, 0x03} becomes "1a 03 ".
std::u16string Text(const std::vector<uint8_t>& bytes) {
  std::u16string text;
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  for (uint8_t b : bytes) text += {kDigits[b >> 4], kDigits[b & 15], u' '};
  return text;
}

// The header is the transaction id high byte first, a protocol id of 0 and a length counting unit
// and PDU, so 0x1234 with 6 bytes starts 12 34 00 00 00 06; fewer than 2 bytes are refused.
TEST(MbapFrame, PutsTheHeaderBeforeUnitAndPdu) {
  struct Case {
    uint16_t transaction;
    std::u16string unit_pdu;
    std::u16string frame;  // empty: refused
  };
  const Case cases[] = {
      {1, u"01 03 00 00 00 01", u"00 01 00 00 00 06 01 03 00 00 00 01 "},
      {0x1234, u"11 06 00 01 00 03", u"12 34 00 00 00 06 11 06 00 01 00 03 "},
      {0xFFFF, u"ff 04 00 00 00 02", u"ff ff 00 00 00 06 ff 04 00 00 00 02 "},
      // Unit 0 and 255 go as typed: gateways use them.
      {0, u"00 03 00 00 00 01", u"00 00 00 00 00 06 00 03 00 00 00 01 "},
      {7, u"01 03", u"00 07 00 00 00 02 01 03 "},  // the shortest: unit and function
      {7, u"01", u""},
      {7, u"", u""},
  };
  // A refused frame shows as empty text, so one comparison covers frames and refusals alike.
  for (const Case& c : cases) {
    const auto frame = MbapFrame(c.transaction, Bytes(c.unit_pdu));
    EXPECT_EQ(frame ? Text(*frame) : u"", c.frame) << c.transaction;
  }
  // The length field counts unit and PDU: 254 at most, 253 bytes of PDU.
  const std::vector<uint8_t> longest(kMaxUnitPdu, 0x10);
  // 6 header bytes plus 254 of unit and PDU; the length field carries 254 high byte first, 00 FE,
  // and one byte more is refused.
  const auto frame = MbapFrame(2, longest);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->size(), 6u + 254u);
  EXPECT_EQ((*frame)[4], 0x00);
  EXPECT_EQ((*frame)[5], 0xFE);
  EXPECT_FALSE(MbapFrame(2, std::vector<uint8_t>(kMaxUnitPdu + 1, 0x10)));
}

// The scan steps over whole frames from the start: another transaction's frame adds to stale and
// moves begin past it, ours gives Reply with begin and end around it, a cut frame gives
// Incomplete, and protocol not 0 or a length of 0, 1 or past 254 gives Broken with begin at that
// frame.
TEST(ScanForReply, TakesOnlyTheFrameOfItsTransaction) {
  constexpr uint16_t kOurs = 0x0005;
  struct Case {
    const char* what;
    std::u16string received;
    MbapState state;
    size_t begin;
    size_t end;
    size_t stale;
  };
  // A stale frame with length 5 takes 6 + 5 = 11 bytes, so ours runs from 11 to 22; two stale
  // frames of 9 and 11 bytes leave begin at 20.
  const Case cases[] = {
      {"nothing yet", u"", MbapState::Incomplete, 0, 0, 0},
      {"half a header", u"00 05 00", MbapState::Incomplete, 0, 0, 0},
      {"header without its body", u"00 05 00 00 00 05 01 03", MbapState::Incomplete, 0, 0, 0},
      {"the reply", u"00 05 00 00 00 05 01 03 02 00 07", MbapState::Reply, 0, 11, 0},
      {"an exception", u"00 05 00 00 00 03 01 83 02", MbapState::Reply, 0, 9, 0},
      {"a stale reply first", u"00 04 00 00 00 05 01 03 02 00 09 00 05 00 00 00 05 01 03 02 00 07",
       MbapState::Reply, 11, 22, 1},
      {"two stale replies, ours unfinished",
       u"00 03 00 00 00 03 01 83 02 00 04 00 00 00 05 01 03 02 00 09 00 05 00 00",
       MbapState::Incomplete, 20, 0, 2},
      {"only a stale reply", u"00 04 00 00 00 05 01 03 02 00 09", MbapState::Incomplete, 11, 0, 1},
      {"what follows the reply is left", u"00 05 00 00 00 03 01 83 02 ff ff", MbapState::Reply, 0,
       9, 0},
      {"protocol not 0", u"00 05 00 01 00 03 01 83 02", MbapState::Broken, 0, 0, 0},
      {"length 0", u"00 05 00 00 00 00 01 83 02", MbapState::Broken, 0, 0, 0},
      {"length 1: a unit id without a function", u"00 05 00 00 00 01 01", MbapState::Broken, 0, 0,
       0},
      {"length past 254", u"00 05 00 00 00 ff 01 03", MbapState::Broken, 0, 0, 0},
      {"an RTU reply where a frame should be", u"01 03 02 00 07 f9 86", MbapState::Broken, 0, 0,
       0},
      {"broken after a stale frame", u"00 04 00 00 00 03 01 83 02 12 34 56 78 9a bc",
       MbapState::Broken, 9, 0, 1},
  };
  for (const Case& c : cases) {
    const MbapScan scan = ScanForReply(Bytes(c.received), kOurs);
    EXPECT_EQ(scan.state, c.state) << c.what;
    EXPECT_EQ(scan.begin, c.begin) << c.what;
    // end is compared only for Reply; the other states leave it unchecked here.
    if (c.state == MbapState::Reply) {
      EXPECT_EQ(scan.end, c.end) << c.what;
    }
    EXPECT_EQ(scan.stale, c.stale) << c.what;
  }
}

// 5000 exception frames of 9 bytes, their transactions cycling through 100 to 106 and never 99,
// make 45000 bytes; all must count as stale, begin must reach the end and the state stay
// Incomplete.
TEST(ScanForReply, WalksAFloodOfStaleFramesOnce) {
  std::vector<uint8_t> received;
  for (int i = 0; i < 5000; ++i) {
    const auto frame = MbapFrame(static_cast<uint16_t>(100 + i % 7), Bytes(u"01 83 02"));
    received.insert(received.end(), frame->begin(), frame->end());
  }
  const MbapScan scan = ScanForReply(received, 99);
  EXPECT_EQ(scan.state, MbapState::Incomplete);
  EXPECT_EQ(scan.stale, 5000u);
  EXPECT_EQ(scan.begin, received.size());
}

// A start is stale once both transaction bytes are in and differ from ours; with fewer bytes, or a
// match as in 00 05 00, it is not.
TEST(IsStaleStart, NeedsTheTransactionIdToTell) {
  EXPECT_FALSE(IsStaleStart(Bytes(u""), 5));
  EXPECT_FALSE(IsStaleStart(Bytes(u"00"), 5));
  EXPECT_FALSE(IsStaleStart(Bytes(u"00 05 00"), 5));
  EXPECT_TRUE(IsStaleStart(Bytes(u"00 04"), 5));
  EXPECT_TRUE(IsStaleStart(Bytes(u"01 05 00 00"), 5));
}

// Protocol not 0 or another transaction is BadHeader; a reply shorter than its header, or whose
// length field differs from the bytes after it, is WrongLength. A read of 2 registers needs a byte
// count of 4, so 2 data bytes are WrongByteCount even though their length field, 5, fits them.
TEST(CheckMbapReply, JudgesHeaderThenUnitAndPdu) {
  const std::u16string read = u"00 09 00 00 00 06 01 03 00 00 00 02 ";
  const std::u16string write = u"00 09 00 00 00 06 01 06 00 01 00 03 ";
  const std::u16string broadcast = u"00 09 00 00 00 06 00 06 00 01 00 03 ";
  struct Case {
    const char* what;
    std::u16string sent;
    std::u16string reply;
    ReplyVerdict verdict;
    ReplyFault fault;
    uint8_t exception;
  };
  // The unanswered unit-0 write is Broadcast rather than NoReply, while an answer to it is judged
  // like any other.
  const Case cases[] = {
      {"good", read, u"00 09 00 00 00 07 01 03 04 00 0a 00 0b", ReplyVerdict::kGood,
       ReplyFault::kNone, 0},
      {"exception", read, u"00 09 00 00 00 03 01 83 02", ReplyVerdict::kException,
       ReplyFault::kNone, 2},
      {"nothing", read, u"", ReplyVerdict::kNoReply, ReplyFault::kNone, 0},
      {"another unit", read, u"00 09 00 00 00 07 02 03 04 00 0a 00 0b", ReplyVerdict::kBad,
       ReplyFault::kWrongSlave, 0},
      {"another function", read, u"00 09 00 00 00 07 01 04 04 00 0a 00 0b", ReplyVerdict::kBad,
       ReplyFault::kWrongFunction, 0},
      {"wrong byte count", read, u"00 09 00 00 00 05 01 03 02 00 0a", ReplyVerdict::kBad,
       ReplyFault::kWrongByteCount, 0},
      {"length field says more", read, u"00 09 00 00 00 08 01 03 04 00 0a 00 0b",
       ReplyVerdict::kBad, ReplyFault::kWrongLength, 0},
      {"cut off", read, u"00 09 00 00 00 07 01 03 04 00", ReplyVerdict::kBad,
       ReplyFault::kWrongLength, 0},
      {"header only", read, u"00 09 00 00 00 07", ReplyVerdict::kBad, ReplyFault::kWrongLength, 0},
      {"half a header", read, u"00 09 00", ReplyVerdict::kBad, ReplyFault::kWrongLength, 0},
      {"protocol not 0", read, u"00 09 00 01 00 07 01 03 04 00 0a 00 0b", ReplyVerdict::kBad,
       ReplyFault::kBadHeader, 0},
      {"another transaction", read, u"00 08 00 00 00 07 01 03 04 00 0a 00 0b", ReplyVerdict::kBad,
       ReplyFault::kBadHeader, 0},
      {"acknowledged", write, u"00 09 00 00 00 06 01 06 00 01 00 03", ReplyVerdict::kGood,
       ReplyFault::kNone, 0},
      {"acknowledgement of another value", write, u"00 09 00 00 00 06 01 06 00 01 00 04",
       ReplyVerdict::kBad, ReplyFault::kWrongEcho, 0},
      {"a write to unit 0 unanswered", broadcast, u"", ReplyVerdict::kBroadcast, ReplyFault::kNone,
       0},
      {"a write to unit 0 answered", broadcast, u"00 09 00 00 00 06 00 06 00 01 00 03",
       ReplyVerdict::kGood, ReplyFault::kNone, 0},
      {"unit 255", u"00 01 00 00 00 06 ff 03 00 00 00 01 ",
       u"00 01 00 00 00 05 ff 03 02 12 34", ReplyVerdict::kGood, ReplyFault::kNone, 0},
      // A frame that is no request is not judged, but an exception is told.
      {"not a request", u"00 02 00 00 00 02 01 11 ", u"00 02 00 00 00 04 01 11 01 ff",
       ReplyVerdict::kNotJudged, ReplyFault::kNone, 0},
      {"not a request, exception", u"00 02 00 00 00 02 01 11 ", u"00 02 00 00 00 03 01 91 01",
       ReplyVerdict::kException, ReplyFault::kNone, 1},
  };
  for (const Case& c : cases) {
    const ReplyCheck check = CheckMbapReply(Bytes(c.sent), Bytes(c.reply));
    EXPECT_EQ(check.verdict, c.verdict) << c.what;
    EXPECT_EQ(check.fault, c.fault) << c.what;
    EXPECT_EQ(check.exception_code, c.exception) << c.what;
  }
}

// Only a frame whose last two bytes are the CRC of the rest, low byte first, carries one;
// WithoutCrc drops those two, WithCrc appends them, and a single byte gives an empty result.
TEST(CarriesRtuCrc, TellsARequestForASerialLine) {
  EXPECT_TRUE(CarriesRtuCrc(Bytes(u"01 03 00 00 00 01 84 0a")));
  EXPECT_FALSE(CarriesRtuCrc(Bytes(u"01 03 00 00 00 01")));
  EXPECT_FALSE(CarriesRtuCrc(Bytes(u"01 03 00 00 00 01 84 0b")));
  EXPECT_EQ(Text(WithoutCrc(Bytes(u"01 03 00 00 00 01 84 0a"))), u"01 03 00 00 00 01 ");
  EXPECT_EQ(Text(WithCrc(Bytes(u"01 03 00 00 00 01"))), u"01 03 00 00 00 01 84 0a ");
  EXPECT_TRUE(WithoutCrc(Bytes(u"01")).empty());
}

// CheckRequest refuses a read from unit 0 as a broadcast read; CheckUnitRequest lets it pass yet
// still refuses 126 registers, and 2 registers from 65535, which would reach address 65536.
TEST(CheckUnitRequest, ReadsUnitZeroButKeepsTheOtherLimits) {
  EXPECT_EQ(CheckRequest(0, 3, 0, 1), RequestProblem::kBroadcastRead);
  EXPECT_EQ(CheckUnitRequest(0, 3, 0, 1), RequestProblem::kNone);
  EXPECT_EQ(CheckUnitRequest(255, 4, 0, 125), RequestProblem::kNone);
  EXPECT_EQ(CheckUnitRequest(0, 3, 0, 126), RequestProblem::kQuantityOutOfRange);
  EXPECT_EQ(CheckUnitRequest(1, 3, 65535, 2), RequestProblem::kPastAddressSpace);
}

}  // namespace
}  // namespace qelmor
