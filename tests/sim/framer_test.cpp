// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/framer.h"

#include <gtest/gtest.h>

#include "pty_client.h"

namespace qelmor::sim {
namespace {

using testing::Bytes;
using testing::ToBytes;
using testing::WithCrc;

// Frames are pulled until Next returns empty.
std::vector<Frame> Drain(Framer& framer) {
  std::vector<Frame> frames;
  while (auto frame = framer.Next()) frames.push_back(*frame);
  return frames;
}

void Push(Framer& framer, const Bytes& bytes) {
  framer.Push(bytes.data(), bytes.size());
}

// Text frames end at CR, which is left out of the frame; the trailing $03 stays buffered.
TEST(Framer, CutsCharacterCommandsAtCarriageReturn) {
  Framer framer;
  Push(framer, ToBytes("$01M\r#02\r$03"));
  auto frames = Drain(framer);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].kind, Frame::Kind::kText);
  EXPECT_EQ(frames[0].bytes, ToBytes("$01M"));
  EXPECT_EQ(frames[1].bytes, ToBytes("#02"));
  // An unfinished command waits; a gap drops it.
  EXPECT_FALSE(framer.empty());
  // Flush, called at a gap, yields nothing for the unfinished text and counts its 3 bytes as
  // dropped.
  EXPECT_FALSE(framer.Flush());
  EXPECT_TRUE(framer.empty());
  EXPECT_EQ(framer.dropped(), 3u);
}

// An RTU frame is cut at the length its function code implies plus the CRC, even when a byte
// inside looks like CR or a slave address looks like $.
TEST(Framer, CutsRtuFramesByTheirFunctionCodeLength) {
  struct Case {
    const char* name;
    Bytes frame;
  };
  const Case cases[] = {
      {"read holding", WithCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01})},
      {"CR inside", WithCrc({0x01, 0x03, 0x00, 0x0D, 0x00, 0x01})},
      {"slave looks like $", WithCrc({0x24, 0x04, 0x00, 0x00, 0x00, 0x02})},
      {"write coil", WithCrc({0x11, 0x05, 0x00, 0x13, 0xFF, 0x00})},
      {"write coils", WithCrc({0x01, 0x0F, 0x00, 0x13, 0x00, 0x0A, 0x02, 0xCD, 0x01})},
      {"write registers", WithCrc({0x01, 0x10, 0x00, 0x01, 0x00, 0x02, 0x04, 0, 1, 0, 2})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Framer framer;
    // Byte by byte: nothing is cut early, and a second frame right behind is kept.
    for (std::size_t i = 0; i + 1 < c.frame.size(); ++i) {
      framer.Push(&c.frame[i], 1);
      EXPECT_FALSE(framer.Next());
    }
    // The last byte completes the frame, and the text command right behind it must still come out
    // as a second frame.
    Push(framer, {c.frame.back()});
    Push(framer, ToBytes("$01M\r"));
    auto frames = Drain(framer);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].kind, Frame::Kind::kRtu);
    EXPECT_EQ(frames[0].bytes, c.frame);
    EXPECT_EQ(frames[1].bytes, ToBytes("$01M"));
  }
}

// Function 7 has no known length, so its bytes stay buffered until Flush yields them whole.
TEST(Framer, LeavesUnknownLengthsAndBadCrcToTheGap) {
  Framer framer;
  const Bytes unknown = WithCrc({0x01, 0x07});
  Push(framer, unknown);
  EXPECT_FALSE(framer.Next());
  auto frame = framer.Flush();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->bytes, unknown);

  Bytes bad = WithCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
  bad.back() ^= 1;
  Push(framer, bad);
  EXPECT_FALSE(framer.Next());
  EXPECT_FALSE(framer.Flush());
  // The fixed-length frame with a bad CRC is dropped at the flush, and its 8 bytes are added to
  // the count.
  EXPECT_EQ(framer.dropped(), 8u);

  // Bytes that start neither a text command nor a known RTU frame give no frame, even with a CR
  // later on, and Flush empties the buffer.
  Push(framer, {0xFF, 0xFE, 0x00, 0x24, 0x30, 0x31, 0x4D, 0x0D});
  EXPECT_FALSE(framer.Next());
  EXPECT_FALSE(framer.Flush());
  EXPECT_TRUE(framer.empty());
}

// Ten thousand bytes without a CR: the framer drops at least 4000 and keeps no more than
// kMaxBuffered.
TEST(Framer, DropsAnEndlessStreamInsteadOfGrowing) {
  Framer framer;
  const Bytes chunk(1000, 'x');
  for (int i = 0; i < 10; ++i) Push(framer, chunk);
  EXPECT_FALSE(framer.Next());
  EXPECT_GE(framer.dropped(), 4000u);
  Push(framer, {'\r'});
  // The command that was cut short is garbage, not a frame of 6000 x.
  auto frame = framer.Next();
  ASSERT_TRUE(frame);
  EXPECT_LE(frame->bytes.size(), Framer::kMaxBuffered);
}

}  // namespace
}  // namespace qelmor::sim
