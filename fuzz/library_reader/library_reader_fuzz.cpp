// SPDX-License-Identifier: GPL-3.0-or-later
// ReadLibrary on any bytes: it must fail cleanly or yield a library that
// the writer turns back into bytes the reader reads to the same library.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "library/library_reader.h"
#include "library/library_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qelmor::LibraryReadResult result = qelmor::ReadLibrary(std::span(data, size));
  if (!result) {
    if (result.error.offset > size || result.error.reason.empty()) std::abort();
    return 0;
  }
  // Every record needs at least 37 bytes.
  if (result.library->records.size() > size / 37) std::abort();
  const std::vector<uint8_t> written = qelmor::WriteLibrary(*result.library);
  const qelmor::LibraryReadResult again = qelmor::ReadLibrary(written);
  if (!again || *again.library != *result.library) std::abort();
  return 0;
}
