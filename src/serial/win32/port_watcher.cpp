// SPDX-License-Identifier: GPL-3.0-or-later
// Windows tells of ports coming and going through WM_DEVICECHANGE sent to a
// window. The watcher keeps a hidden top-level window on its own thread: a
// message-only window would miss the broadcasts (DBT_DEVTYP_PORT,
// DBT_DEVNODES_CHANGED), which go to top-level windows only.

#include <windows.h>
// windows.h first: dbt.h relies on its types.
#include <dbt.h>

#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "serial/port_watcher.h"
#include "serial/win32/port_watcher_window.h"

namespace qelmor {
namespace {

// The COM port device interface class (GUID_DEVINTERFACE_COMPORT).
constexpr GUID kComPortInterface{
    0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};

// The window class is one per process, shared by every watcher: registering
// it and making a window, or unregistering it, happen under this lock so a
// watcher that ends cannot take the class from under one that starts.
std::mutex window_class_lock;

bool TellsOfPorts(WPARAM event, LPARAM data) {
  if (event == DBT_DEVNODES_CHANGED) {
    // Sent for a device without a port interface too; a list refresh is cheap.
    return true;
  }
  if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return false;
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
  // Arrivals of volumes and the like are broadcast too.
  return header != nullptr && (header->dbch_devicetype == DBT_DEVTYP_PORT ||
                               header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE);
}

class DeviceChangePortWatcher final : public PortWatcher {
 public:
  DeviceChangePortWatcher() = default;
  DeviceChangePortWatcher(const DeviceChangePortWatcher&) = delete;
  DeviceChangePortWatcher& operator=(const DeviceChangePortWatcher&) = delete;

  ~DeviceChangePortWatcher() override {
    if (!thread.joinable()) return;
    // A message to the thread rather than to its window: the thread is not
    // joined yet, so its id cannot belong to another.
    PostThreadMessageW(thread_id, WM_QUIT, 0, 0);
    thread.join();
  }

  bool Start(Notify notify_) override {
    notify = std::move(notify_);
    std::promise<DWORD> started;
    std::future<DWORD> started_id = started.get_future();
    try {
      // The thread owns the promise, so nothing it touches goes away under it.
      thread = std::thread([this, started = std::move(started)]() mutable { Run(started); });
    } catch (const std::system_error&) {
      return false;
    }
    thread_id = started_id.get();
    if (thread_id == 0) {
      thread.join();
      return false;
    }
    return true;
  }

 private:
  // Tells `started` the thread's id once the window is there, or 0 when it
  // cannot be made; then serves the window until WM_QUIT.
  void Run(std::promise<DWORD>& started) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND window = nullptr;
    {
      std::lock_guard lock(window_class_lock);
      WNDCLASSEXW window_class{};
      window_class.cbSize = sizeof window_class;
      window_class.lpfnWndProc = WindowProcedure;
      window_class.hInstance = instance;
      window_class.lpszClassName = win32::kPortWatcherWindowClass;
      // Another watcher may have registered it already.
      if (RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
        // Never shown; a tool window stays out of the task bar all the same.
        window = CreateWindowExW(WS_EX_TOOLWINDOW, win32::kPortWatcherWindowClass, L"qelmor",
                                 WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, this);
      }
    }
    if (window == nullptr) {
      started.set_value(0);
      return;
    }
    // USB adapters announce their COM port interface here; without it the
    // broadcasts still come.
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kComPortInterface;
    HDEVNOTIFY registration =
        RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    started.set_value(GetCurrentThreadId());

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);

    if (registration != nullptr) UnregisterDeviceNotification(registration);
    DestroyWindow(window);
    std::lock_guard lock(window_class_lock);
    // Fails, as it should, while another watcher's window has the class.
    UnregisterClassW(win32::kPortWatcherWindowClass, instance);
  }

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* watcher =
        reinterpret_cast<DeviceChangePortWatcher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_DEVICECHANGE) {
      if (watcher != nullptr && watcher->notify && TellsOfPorts(wparam, lparam)) watcher->notify();
      return TRUE;  // also grants any query to remove a device
    }
    // Only the destructor ends the watcher, not a WM_CLOSE from outside.
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(window, message, wparam, lparam);
  }

  Notify notify;
  std::thread thread;
  DWORD thread_id = 0;
};

}  // namespace

std::unique_ptr<PortWatcher> MakeSystemPortWatcher() {
  return std::make_unique<DeviceChangePortWatcher>();
}

}  // namespace qelmor
