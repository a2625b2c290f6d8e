// SPDX-License-Identifier: GPL-3.0-or-later
#include "damaged_library.h"

#include <algorithm>
#include <cstdint>

namespace qelmor::testing {
namespace {

void PutLe(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The prefix of a string of `length` characters in the given form.
std::vector<uint8_t> Prefix(uint64_t length, bool wide, Form form) {
  std::vector<uint8_t> out;
  if (wide) PutLe(out, 0xFFFEFF, 3);
  if (form == Form::Byte) {
    PutLe(out, length, 1);
    return out;
  }
  PutLe(out, 0xFF, 1);
  if (form == Form::Word) {
    PutLe(out, length, 2);
    return out;
  }
  PutLe(out, 0xFFFF, 2);
  if (form == Form::Dword) {
    PutLe(out, length, 4);
    return out;
  }
  PutLe(out, 0xFFFFFFFF, 4);
  PutLe(out, length, 8);
  return out;
}

// The smallest form that can carry `length` (the largest value of each form
// is its escape to the next).
Form FormFor(uint64_t length, bool wide) {
  if (length < 0xFF) return Form::Byte;
  if (length < (wide ? 0xFFFFu : 0xFFFEu)) return Form::Word;
  if (length < 0xFFFFFFFFu) return Form::Dword;
  return Form::Qword;
}

}  // namespace

void LibraryBytes::Int32(int32_t value) {
  PutLe(bytes, static_cast<uint32_t>(value), 4);
}

void LibraryBytes::String(const std::u16string& text, bool wide, Form form) {
  StringField field{bytes.size(), 0, wide, form, text.size(), record};
  const std::vector<uint8_t> prefix = Prefix(text.size(), wide, form);
  bytes.insert(bytes.end(), prefix.begin(), prefix.end());
  field.text_start = bytes.size();
  for (char16_t c : text) PutLe(bytes, c, wide ? 2 : 1);
  strings.push_back(field);
}

LibraryBytes ValidLibrary() {
  const Form forms[] = {Form::Byte, Form::Word, Form::Dword, Form::Qword};
  LibraryBytes out;
  int string_index = 0;
  // Cycles through the eight prefix kinds, string by string.
  auto next_string = [&](const std::u16string& text, bool gbk_bytes = false) {
    const bool wide = !gbk_bytes && (string_index / 4) % 2 == 1;
    out.String(text, wide, forms[string_index % 4]);
    ++string_index;
  };
  next_string(u"Demo library");
  out.count_offset = out.bytes.size();
  out.Int32(3);
  for (int id = 1; id <= 3; ++id) {
    out.record = id;
    out.Int32(id);
    out.Int32(id == 3 ? 2 : 1);
    out.Int32(id);
    out.Int32(id - 1);
    next_string(u"Meter " + std::u16string(1, char16_t(u'0' + id)));
    next_string(id == 3 ? u"读取" : u"$**M");
    out.Int32(id == 2 ? 2 : 0);
    out.Int32(id == 3 ? 40001 : 0);
    out.Int32(id == 3 ? 3 : 0);
    out.Int32(id == 3 ? 2 : 0);
    next_string(id == 3 ? u"12" : u"");
    // "10进制" as GBK bytes.
    next_string(id == 3 ? std::u16string{u'1', u'0', 0xBD, 0xF8, 0xD6, 0xC6} : u"", true);
    next_string(id == 2 ? u"(New value)[5]" : u"0");
  }
  return out;
}

std::vector<Damage> DamagedCopies(const LibraryBytes& valid) {
  std::vector<Damage> damages;
  const std::vector<uint8_t>& bytes = valid.bytes;
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    damages.push_back({Damage::Kind::Cut, "cut at " + std::to_string(cut),
                       std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), cut});
  }
  for (const StringField& field : valid.strings) {
    const size_t remaining = bytes.size() - field.text_start;
    const uint64_t past_end = (field.wide ? remaining / 2 : remaining) + 1;
    for (const uint64_t length : {past_end, uint64_t{0xFFFFFFFF}, ~uint64_t{0}}) {
      // The prefix written anew with this length: in the string's own form
      // when the length fits it, else in the smallest that carries it.
      const Form form = std::max(field.form, FormFor(length, field.wide));
      std::vector<uint8_t> damaged(bytes.begin(), bytes.begin() + field.start);
      const std::vector<uint8_t> prefix = Prefix(length, field.wide, form);
      damaged.insert(damaged.end(), prefix.begin(), prefix.end());
      damaged.insert(damaged.end(), bytes.begin() + field.text_start, bytes.end());
      damages.push_back(
          {Damage::Kind::Length,
           "string at byte " + std::to_string(field.start) + " of length " + std::to_string(length),
           std::move(damaged), field.start, field.record});
    }
  }
  for (const int32_t count : {-1, INT32_MIN, 4, INT32_MAX}) {
    std::vector<uint8_t> damaged = bytes;
    for (int i = 0; i < 4; ++i) {
      damaged[valid.count_offset + i] =
          static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i));
    }
    // A negative count is wrong where it stands; a count past the records
    // present runs out of bytes at the first missing record.
    const bool negative = count < 0;
    damages.push_back({Damage::Kind::Count, "record count " + std::to_string(count),
                       std::move(damaged), negative ? valid.count_offset : bytes.size(),
                       negative ? 0 : 4});
  }
  return damages;
}

}  // namespace qelmor::testing
