// SPDX-License-Identifier: GPL-3.0-or-later
// What only the Windows build does: COM device paths, opening through
// kernel32, and 8-bit library text in the thread's ANSI code page.

#include <windows.h>

#include <gtest/gtest.h>

#include "library/ansi_text.h"
#include "serial/port_list.h"
#include "serial/port_paths.h"
#include "serial/serial_device.h"

namespace qelmor {
namespace {

TEST(Win32Ports, StandardAndScannedNamesMapToDevicePaths) {
  PortList ports;
  ports.ListStandardPorts();
  EXPECT_EQ(ports.GetDevicePath(u"COM1"), u"\\\\.\\COM1");
  EXPECT_EQ(ports.GetDevicePath(u"COM10"), u"\\\\.\\COM10");
  EXPECT_EQ(ports.GetDevicePath(u"COM99"), u"\\\\.\\COM99");

  ports.RemoveAllPorts();
  ports.AddScannedPort(u"Communications Port (COM1)");
  ports.AddScannedPort(u"USB-SERIAL CH340 (COM12)");
  EXPECT_EQ(ports.GetDevicePath(u"Communications Port (COM1)"), u"\\\\.\\COM1");
  EXPECT_EQ(ports.GetDevicePath(u"USB-SERIAL CH340 (COM12)"), u"\\\\.\\COM12");
}

TEST(Win32SerialDevice, OpeningWhatIsNotThereSaysNotFound) {
  using namespace std::string_literals;
  // The last one would open COM5 if the NUL cut it short.
  for (const std::u16string& path : {u""s, u"\\\\.\\COM250"s, u"\\\\.\\"s, u"\\\\.\\COM5\0x"s}) {
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    auto device = MakeSystemSerialDevice();
    OpenError why = OpenError::None;
    EXPECT_FALSE(device->Open(path, why));
    EXPECT_EQ(why, OpenError::NotFound);
    // A device that never opened takes every call without harm.
    uint8_t byte = 0x0D;
    device->Configure(LineSettings{});
    device->Purge();
    EXPECT_FALSE(device->Write(&byte, 1));
    EXPECT_EQ(device->QueuedBytes(), 0u);
    EXPECT_EQ(device->Read(&byte, 1), 0u);
    device->Close();
  }
}

// Switches the calling thread's locale, and so its ANSI code page, for one test.
class ThreadLocale {
 public:
  explicit ThreadLocale(LCID locale) : saved(GetThreadLocale()) {
    ok = SetThreadLocale(locale) != 0;
  }
  ~ThreadLocale() { SetThreadLocale(saved); }
  bool ok = false;

 private:
  LCID saved;
};

TEST(Win32AnsiText, FollowsTheThreadCodePage) {
  {
    ThreadLocale chinese(
        MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT));
    ASSERT_TRUE(chinese.ok);
    EXPECT_EQ(AnsiToWide("10\xBD\xF8\xD6\xC6"), u"10进制");
    EXPECT_EQ(WideToAnsi(u"16进制"), std::string("16\xBD\xF8\xD6\xC6"));
    // A lead byte without its trail byte, and a byte GBK never uses.
    EXPECT_EQ(AnsiToWide("a\xBD"), u"a\uFFFD");
    EXPECT_EQ(AnsiToWide("a\xFF"
                         "b"),
              u"a\uFFFD"
              u"b");
    EXPECT_EQ(WideToAnsi(u"\u00E9\u0416\u05D0"), std::nullopt);  // Hebrew has no GBK form
  }
  {
    ThreadLocale western(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
    ASSERT_TRUE(western.ok);
    EXPECT_EQ(AnsiToWide("caf\xE9"), u"café");
    EXPECT_EQ(WideToAnsi(u"café"), std::string("caf\xE9"));
    EXPECT_EQ(WideToAnsi(u"进制"), std::nullopt);  // no '?' in its place
  }
  EXPECT_EQ(AnsiToWide(""), u"");
  EXPECT_EQ(WideToAnsi(u""), std::string());
}

}  // namespace
}  // namespace qelmor
