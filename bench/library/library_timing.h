// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A library of many records like a real one (three levels, both protocols,
// Chinese labels and parameters), written to a temporary file, and the time
// of reading that file's bytes alone, the yardstick of the figures printed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "library/library_writer.h"

namespace qelmor::bench {

inline LibraryFile BigLibrary(int count) {
  LibraryFile library;
  library.header = u"benchmark library";
  int level1 = 0;
  int level2 = 0;
  for (int i = 1; i <= count; ++i) {
    LibraryRecord r;
    r.id = i;
    r.protocol = (i / 1000) % 2 + 1;
    if (i % 100 == 1) {
      r.level = 1;
      level1 = i;
    } else if (i % 10 == 1) {
      r.level = 2;
      r.parent = level1;
      level2 = i;
    } else {
      r.level = 3;
      r.parent = level2;
    }
    r.label = u"读保持寄存器/Read holding registers " + std::u16string(1, u'0' + i % 10);
    r.command = u"$**M";
    r.dialog_kind = i % 4;
    r.start_address = i % 65536;
    r.function_code = 3;
    r.quantity = 2;
    r.value = u"1234";
    r.radix = i % 2 ? u"10进制" : u"16进制";
    r.params = u"2(设定值/Value：)[1234]4";
    library.records.push_back(std::move(r));
  }
  return library;
}

inline std::string WriteTemporary(const LibraryFile& library, StringForm form,
                                  const std::string& name) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::string error;
  if (!WriteLibraryFile(path, library, form, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(2);
  }
  return path;
}

// The best of `rounds` runs, in seconds.
inline double Best(int rounds, const std::function<void()>& run) {
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    best = std::min(best, spent.count());
  }
  return best;
}

inline double ReadBytesOnly(const std::string& path) {
  return Best(5, [&] {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes(std::filesystem::file_size(path));
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) std::exit(2);
  });
}

inline void Report(const char* what, double seconds, double bytes_seconds) {
  std::printf("  %-44s %8.1f ms  (%.0f x reading the bytes)\n", what, seconds * 1e3,
              seconds / bytes_seconds);
}

}  // namespace qelmor::bench
