// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "codec/number_text.h"

namespace qelmor {
namespace {

struct Case {
  std::u16string text;
  std::u16string hex;
};

class FloatToHexTest : public testing::TestWithParam<Case> {};

TEST_P(FloatToHexTest, FollowsTheAtofRuleInSinglePrecision) {
  EXPECT_EQ(FloatToHex(GetParam().text), GetParam().hex);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FloatToHexTest,
    testing::Values(Case{u"1", u"00003f80"}, Case{u"-2.5", u"0000c020"}, Case{u"10", u"00004120"},
                    Case{u"0.1", u"cccd3dcc"}, Case{u"+3.5", u"00004060"}, Case{u".5", u"00003f00"},
                    Case{u"5.", u"000040a0"}, Case{u"1e2", u"000042c8"}, Case{u"1E+2", u"000042c8"},
                    Case{u"25e-1", u"00004020"},
                    // leading blanks are skipped, the read stops at the first misfit
                    Case{u"  \t\n12.5", u"00004148"}, Case{u"12.5V", u"00004148"},
                    Case{u"1e", u"00003f80"}, Case{u"1e+", u"00003f80"}, Case{u"3,5", u"00004040"},
                    Case{u"1.2.3", u"999a3f99"},
                    // no number at all gives 0
                    Case{u"", u"00000000"}, Case{u"abc", u"00000000"}, Case{u"-", u"00000000"},
                    Case{u".", u"00000000"}, Case{u"e5", u"00000000"}, Case{u"-0", u"00008000"},
                    // a non-ASCII character ends the text: it is neither blank nor digit
                    Case{u"\u30001", u"00000000"}, Case{u"2\uff10", u"00004000"},
                    // rounded once to double, then to the nearest single
                    Case{u"16777217", u"00004b80"}, Case{u"3.4028235e38", u"ffff7f7f"},
                    Case{u"1e39", u"00007f80"}, Case{u"-1e400", u"0000ff80"},
                    Case{u"1e-50", u"00000000"}, Case{u"1.4e-45", u"00010000"},
                    // what C's atof also reads: hexadecimal, infinity, NaN
                    Case{u"0x10", u"00004180"}, Case{u"0x1.8p1", u"00004040"},
                    Case{u"0x", u"00000000"}, Case{u"inf", u"00007f80"},
                    Case{u"-Infinity", u"0000ff80"}, Case{u"nan", u"00007fc0"},
                    Case{u"infx", u"00007f80"}));

#ifndef _WIN32  // localedef and LOCPATH are glibc's
// A German locale, compiled for this test, makes printf and atof use a
// decimal comma; the codec must go on reading and writing a point.
class DecimalCommaLocale : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("qelmor-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (dir_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef could not build de_DE";
    saved_ = std::setlocale(LC_ALL, nullptr);
    ::setenv("LOCPATH", dir_.c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE not loadable";
    switched_ = true;
  }
  void TearDown() override {
    if (switched_) std::setlocale(LC_ALL, saved_.c_str());
    ::unsetenv("LOCPATH");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::filesystem::path dir_;
  std::string saved_;
  bool switched_ = false;
};

TEST_F(DecimalCommaLocale, ConversionsKeepTheDecimalPoint) {
  char printed[32];
  std::snprintf(printed, sizeof printed, "%f", 2.5);
  ASSERT_STREQ(printed, "2,500000") << "the locale did not switch to a decimal comma";
  EXPECT_EQ(FloatToHex(u"2.5"), u"00004020");
  EXPECT_EQ(FloatToHex(u"2,5"), u"00004000");
  EXPECT_EQ(WordsToFloatText(0x4020, 0x0000), u"2.500000");
}
#endif

}  // namespace
}  // namespace qelmor
