// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builds library bytes by hand, so a test shows the exact layout it reads.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace qelmor::test {

struct Bytes {
  std::vector<uint8_t> data;

  Bytes& Raw(std::initializer_list<int> bytes) {
    for (int b : bytes) data.push_back(static_cast<uint8_t>(b));
    return *this;
  }
  Bytes& Le(uint64_t value, int count) {
    for (int i = 0; i < count; ++i) data.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  Bytes& Int32(int32_t value) { return Le(static_cast<uint32_t>(value), 4); }
  Bytes& Text(const std::string& bytes) {
    data.insert(data.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Bytes& Wide(const std::u16string& text) {
    for (char16_t c : text) Le(c, 2);
    return *this;
  }
  // A short 8-bit string with the one-byte prefix.
  Bytes& Short(const std::string& text) { return Le(text.size(), 1).Text(text); }
  // A record whose strings are all short 8-bit strings.
  Bytes& Record(int id, int protocol, int level, int parent, const std::string& label) {
    Int32(id).Int32(protocol).Int32(level).Int32(parent).Short(label).Short("");
    Int32(0).Int32(0).Int32(0).Int32(0);
    return Short("").Short("").Short("");
  }
};

}  // namespace qelmor::test
