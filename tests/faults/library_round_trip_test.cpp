// SPDX-License-Identifier: GPL-3.0-or-later
// A thousand random libraries written and read back identical, in both
// string forms, with string lengths around every boundary of the length
// prefixes (254/255 and 0xFFFD..0x10000 characters or bytes).

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "library/library_reader.h"
#include "library/library_writer.h"

namespace qelmor::testing {
namespace {

constexpr size_t kBoundaries[] = {253,    254,    255,    256,     0xFFFC,
                                  0xFFFD, 0xFFFE, 0xFFFF, 0x10000, 0x10001};

class RandomLibraries {
 public:
  explicit RandomLibraries(uint32_t seed) : random(seed) {}

  LibraryFile Next(StringForm form) {
    long_strings = 0;
    LibraryFile library;
    library.header = Text(form);
    const int count = Pick(0, 4);
    for (int i = 0; i < count; ++i) {
      LibraryRecord r;
      r.id = Number();
      r.protocol = Number();
      r.level = Number();
      r.parent = Number();
      r.label = Text(form);
      r.command = Text(form);
      r.dialog_kind = Number();
      r.start_address = Number();
      r.function_code = Number();
      r.quantity = Number();
      r.value = Text(form);
      r.radix = Pick(0, 1) ? u"10进制" : u"16进制";
      r.params = Text(form);
      library.records.push_back(std::move(r));
    }
    return library;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  int32_t Number() {
    return Pick(0, 3) ? Pick(-2, 70000)
                      : static_cast<int32_t>(std::uniform_int_distribution<uint32_t>()(random));
  }

  // Mostly short texts; now and then one at a boundary of the length forms
  // (at most two long ones a library, to keep the run short).
  std::u16string Text(StringForm form) {
    size_t length = static_cast<size_t>(Pick(0, 12));
    if (Pick(0, 9) == 0) {
      length = kBoundaries[Pick(0, std::size(kBoundaries) - 1)];
      if (length > 0x1000 && ++long_strings > 2) length = 300;
    }
    // For the 8-bit form, plain ASCII puts the byte count exactly at the
    // boundary; otherwise a mix of ASCII, GBK Chinese and punctuation, and
    // any other 16-bit unit (some have no GBK form and make the string wide).
    const int kind = form == StringForm::Ansi && length > 12 ? 0 : Pick(0, 3);
    std::u16string text(length, u'\0');
    for (char16_t& c : text) c = Unit(kind);
    return text;
  }

  char16_t Unit(int kind) {
    switch (kind == 3 ? Pick(0, 3) : kind) {
      case 0:
        return static_cast<char16_t>(Pick(0x20, 0x7E));
      case 1:
        return static_cast<char16_t>(Pick(0x4E00, 0x9FA5));
      case 2:
        return static_cast<char16_t>(Pick(0x3000, 0x303F));
      default:
        return static_cast<char16_t>(Pick(0, 0xFFFF));
    }
  }

  std::mt19937 random;
  int long_strings = 0;
};

TEST(LibraryRoundTrip, AThousandRandomLibrariesReadBackIdentical) {
  constexpr uint32_t kSeed = 20240601;
  RandomLibraries libraries(kSeed);
  int differing = 0;
  for (int i = 0; i < 1000; ++i) {
    const StringForm form = i % 2 ? StringForm::Ansi : StringForm::Wide;
    const LibraryFile library = libraries.Next(form);
    const std::vector<uint8_t> bytes = WriteLibrary(library, form);
    const LibraryReadResult read = ReadLibrary(bytes);
    ASSERT_TRUE(read) << "library " << i << ": " << read.error.Message();
    if (*read.library != library && ++differing <= 5) {
      ADD_FAILURE() << "library " << i << " (seed " << kSeed << ", "
                    << (form == StringForm::Ansi ? "8-bit" : "wide") << ") reads back different";
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace qelmor::testing
