// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Live and peak heap bytes of the test binary, counted by a replaced global
// operator new and delete (live_heap.cpp). Meaningful in binaries that link
// live_heap.cpp; the counts cover every thread.

#include <cstddef>

namespace qelmor::testing {

// Bytes allocated by operator new and not yet deleted.
std::size_t LiveHeapBytes();
// The highest LiveHeapBytes() since the last ResetPeakHeap().
std::size_t PeakHeapBytes();
void ResetPeakHeap();

}  // namespace qelmor::testing
