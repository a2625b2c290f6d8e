// SPDX-License-Identifier: GPL-3.0-or-later
// A thousand opens and closes of one port leave no descriptor and no memory
// behind, and the port still talks afterwards.

#include <gtest/gtest.h>

#include "fault_support.h"
#include "live_heap.h"

namespace qelmor::testing {
namespace {

TEST(Reopen, AThousandCyclesKeepDescriptorsAndMemoryStable) {
  sim::SimulatedLine line;
  ASSERT_TRUE(line.is_open());
  line.AddCharacterDevice(0x01, "7017");
  line.set_recording(false);
  ASSERT_TRUE(line.Start());
  auto port = MakePort();

  // One cycle first, so that whatever is made once on first use is counted
  // in the baseline.
  ASSERT_TRUE(OpenOnLine(*port, line));
  port->Close();
  const int descriptors = OpenDescriptors();
  const size_t heap = LiveHeapBytes();

  int failed = 0;
  for (int i = 0; i < 1000; ++i) {
    if (!port->Open(u"simulated line", EightNoneOne(115200))) ++failed;
    if (!port->opened) ++failed;
    port->Close();
  }
  EXPECT_EQ(failed, 0);
  EXPECT_FALSE(port->opened);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(LiveHeapBytes(), heap);

  ASSERT_TRUE(port->Open(u"simulated line", EightNoneOne(115200)));
  std::u16string reply;
  ASSERT_EQ(port->SendText(u"$01M", reply), TextResult::kReply);
  EXPECT_EQ(reply, u"!017017\r");
}

}  // namespace
}  // namespace qelmor::testing
