// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged command libraries (damaged_library.h): each one a clean failure
// that names the faulty field, with the reader's memory never peaking above
// the file's size plus 1 MiB. The slowest read is printed as a figure.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "damaged_library.h"
#include "library/library_reader.h"
#include "live_heap.h"

namespace qelmor::testing {
namespace {

// The headroom a single read of a damaged file may use above that file's size.
constexpr size_t kMiB = 1024 * 1024;

TEST(LibraryFiles, TheValidFileReads) {
  const LibraryBytes valid = ValidLibrary();
  const LibraryReadResult result = ReadLibrary(valid.bytes);
  ASSERT_TRUE(result) << result.error.Message();
  ASSERT_EQ(result.library->records.size(), 3u);
  EXPECT_EQ(result.library->records[2].radix, u"10进制");
  EXPECT_EQ(result.library->records[2].command, u"读取");
  EXPECT_EQ(result.library->records[1].params, u"(New value)[5]");
  EXPECT_EQ(valid.strings.size(), 16u);
}

class DamagedFiles : public ::testing::TestWithParam<Damage::Kind> {};

TEST_P(DamagedFiles, FailCleanlyAtTheFaultWithinBoundedMemory) {
  const LibraryBytes valid = ValidLibrary();
  // The first read of 8-bit text opens the converter; keep that out of the figures.
  ASSERT_TRUE(ReadLibrary(valid.bytes));
  double slowest_ms = 0;
  int reads = 0;
  for (const Damage& damage : DamagedCopies(valid)) {
    // DamagedCopies builds every kind of damage on each call, and only the parameter's kind is
    // read, so each instantiation covers one kind.
    if (damage.kind != GetParam()) continue;
    SCOPED_TRACE(damage.what);
    // The baseline is taken and the peak reset just before the read, so peak minus before is the
    // highest this read alone added.
    const size_t before = LiveHeapBytes();
    ResetPeakHeap();
    const auto start = std::chrono::steady_clock::now();
    const LibraryReadResult result = ReadLibrary(damage.bytes);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    const size_t peak = PeakHeapBytes() - before;
    slowest_ms = std::max(slowest_ms, took.count());
    ++reads;

    // A damaged copy that reads successfully fails the test at once.
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error.field.empty());
    EXPECT_FALSE(result.error.reason.empty());
    EXPECT_NE(result.error.Message().find(" at byte "), std::string::npos);
    // A cut can fall inside a field whose fault the reader may place at that field's start, so
    // only an upper bound is checked.
    if (damage.kind == Damage::Kind::Cut) {
      EXPECT_LE(result.error.offset, damage.fault_at);
    } else {
      // These positions are exact. For a length fault, it is where the string's prefix starts. For
      // a negative count, it is the count's own offset. For an oversized count, it is the end of
      // the file, naming record 4.
      EXPECT_EQ(result.error.offset, damage.fault_at);
      EXPECT_EQ(result.error.record, damage.record);
    }
    // For example, a string length of 2^64 - 1 must not lead the reader to hold more than the file
    // plus 1 MiB.
    EXPECT_LE(peak, damage.bytes.size() + kMiB);
  }
  // This makes the run fail if no damaged copy of this kind was produced, instead of passing with
  // nothing checked.
  EXPECT_GT(reads, 0);
  std::cout << "[ figures  ] " << reads << " damaged files, slowest read " << slowest_ms << " ms\n";
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFiles,
                         ::testing::Values(Damage::Kind::Cut, Damage::Kind::Length,
                                           Damage::Kind::Count),
                         [](const auto& info) -> std::string {
                           // This names each instantiation after its kind. The return after the
                           // switch covers any value outside the enum.
                           switch (info.param) {
                             case Damage::Kind::Cut:
                               return "CutAtEveryByte";
                             case Damage::Kind::Length:
                               return "LengthsPastTheEnd";
                             case Damage::Kind::Count:
                               return "ImpossibleRecordCounts";
                           }
                           return "";
                         });

}  // namespace
}  // namespace qelmor::testing
