// SPDX-License-Identifier: GPL-3.0-or-later
// What only the Windows build does: COM device paths, opening through
// kernel32, 8-bit library text in the thread's ANSI code page, and the port
// watcher's device-change window.

#include <windows.h>
// windows.h first: dbt.h relies on its types.
#include <dbt.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "library/ansi_text.h"
#include "serial/port_list.h"
#include "serial/port_paths.h"
#include "serial/port_watcher.h"
#include "serial/serial_device.h"
#include "serial/win32/port_watcher_window.h"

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
    OpenError why = OpenError::kNone;
    EXPECT_FALSE(device->Open(path, why));
    EXPECT_EQ(why, OpenError::kNotFound);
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

// The port watchers' windows of this process, in the order Windows lists them.
std::vector<HWND> WatcherWindows() {
  std::vector<HWND> found;
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, win32::kPortWatcherWindowClass, nullptr))) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) found.push_back(window);
  }
  return found;
}

// Sends `window` what Windows sends on a device change; returns at once
// when the window's thread has handled it.
void SendDeviceChange(HWND window, WPARAM event, DWORD device_type) {
  DEV_BROADCAST_DEVICEINTERFACE_W header{};  // the largest header used here
  header.dbcc_size = sizeof header;
  header.dbcc_devicetype = device_type;
  SendMessageW(window, WM_DEVICECHANGE, event, device_type ? reinterpret_cast<LPARAM>(&header) : 0);
}

TEST(Win32PortWatcher, TellsOfPortsComingAndGoingUntilDestroyed) {
  std::atomic<int> told{0};
  auto watcher = MakeSystemPortWatcher();
  ASSERT_TRUE(watcher->Start([&] { ++told; }));
  std::vector<HWND> windows = WatcherWindows();
  ASSERT_EQ(windows.size(), 1u);
  HWND window = windows[0];
  // Hidden, and top-level so that broadcasts reach it.
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(GetAncestor(window, GA_PARENT), GetDesktopWindow());
  // Wine sends nothing of its own for COM ports.
  EXPECT_EQ(told.load(), 0);

  struct Case {
    const char* what;
    WPARAM event;
    DWORD device_type;  // 0: no header
    bool tells;
  };
  for (const Case& c : {
           Case{"port arrived", DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT, true},
           Case{"port gone", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_PORT, true},
           Case{"COM interface arrived", DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, true},
           Case{"COM interface gone", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE, true},
           Case{"devices changed", DBT_DEVNODES_CHANGED, 0, true},
           Case{"volume arrived", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, false},
           Case{"arrival without a header", DBT_DEVICEARRIVAL, 0, false},
           Case{"port about to go", DBT_DEVICEQUERYREMOVE, DBT_DEVTYP_PORT, false},
           Case{"port removal pending", DBT_DEVICEREMOVEPENDING, DBT_DEVTYP_PORT, false},
       }) {
    SCOPED_TRACE(c.what);
    int before = told;
    SendDeviceChange(window, c.event, c.device_type);
    EXPECT_EQ(told.load(), before + (c.tells ? 1 : 0));
  }

  // A broadcast, as Windows sends DBT_DEVNODES_CHANGED, reaches it too.
  int before = told;
  DWORD_PTR result = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0, SMTO_ABORTIFHUNG,
                      10000, &result);
  EXPECT_EQ(told.load(), before + 1);

  // Closing its window from outside does not stop it.
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(window));
  before = told;
  SendDeviceChange(window, DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT);
  EXPECT_EQ(told.load(), before + 1);

  before = told;
  watcher.reset();
  EXPECT_FALSE(IsWindow(window));
  SendDeviceChange(window, DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT);
  EXPECT_EQ(told.load(), before);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  EXPECT_FALSE(
      GetClassInfoExW(GetModuleHandleW(nullptr), win32::kPortWatcherWindowClass, &window_class));
}

TEST(Win32PortWatcher, WatchersShareTheWindowClass) {
  // Never started: nothing to stop.
  MakeSystemPortWatcher().reset();

  std::atomic<int> first_told{0}, second_told{0};
  auto first = MakeSystemPortWatcher();
  auto second = MakeSystemPortWatcher();
  ASSERT_TRUE(first->Start([&] { ++first_told; }));
  ASSERT_TRUE(second->Start([&] { ++second_told; }));
  ASSERT_EQ(WatcherWindows().size(), 2u);

  // The first to end leaves the class to the other, and a new one can start.
  first.reset();
  std::vector<HWND> windows = WatcherWindows();
  ASSERT_EQ(windows.size(), 1u);
  // At least: the other test's broadcast may reach this process too.
  int first_before = first_told, second_before = second_told;
  SendDeviceChange(windows[0], DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT);
  EXPECT_EQ(first_told.load(), first_before);
  EXPECT_GT(second_told.load(), second_before);
  auto third = MakeSystemPortWatcher();
  EXPECT_TRUE(third->Start([] {}));
  third.reset();
  second.reset();
  EXPECT_TRUE(WatcherWindows().empty());
}

}  // namespace
}  // namespace qelmor
