// SPDX-License-Identifier: GPL-3.0-or-later
// The core's part of loading 100,000 records: reading and decoding the file,
// and planning the tree fill, each against reading the file's bytes alone.

#include <cstdio>

#include "library/fill_plan.h"
#include "library/library_reader.h"
#include "library_timing.h"

int main() {
  using namespace qelmor;
  constexpr int kRecords = 100000;
  const LibraryFile library = bench::BigLibrary(kRecords);
  // For each string form the file is written anew, the bytes-only read is timed as the yardstick,
  // and each step's best of five runs (in seconds) is reported as a multiple of it.
  for (const StringForm form : {StringForm::Wide, StringForm::Ansi}) {
    const char* name = form == StringForm::Wide ? "wide" : "8-bit GBK";
    const std::string path = bench::WriteTemporary(library, form, "qelmor_bench_core.cfl");
    const double bytes = bench::ReadBytesOnly(path);
    std::printf("%d records, %s strings, %.1f MB; reading the bytes alone: %.1f ms\n", kRecords,
                name, std::filesystem::file_size(path) / 1e6, bytes * 1e3);
    LibraryReadResult result;
    const double read = bench::Best(5, [&] { result = ReadLibraryFile(path); });
    // A failed read or a record count other than kRecords ends the run with exit code 2, so no
    // figure is printed for a wrong load.
    if (!result || result.library->records.size() != kRecords) return 2;
    bench::Report("ReadLibraryFile", read, bytes);
    size_t steps = 0;
    const double plan = bench::Best(5, [&] {
      // BigLibrary switches the protocol between 1 and 2 every 1000 ids, so the check below holds
      // only if the two plans together make exactly one step per record.
      steps =
          PlanFill(result.library->records, 1).size() + PlanFill(result.library->records, 2).size();
    });
    if (steps != kRecords) return 2;
    bench::Report("PlanFill, both protocols", plan, bytes);
    std::filesystem::remove(path);
  }
  return 0;
}
