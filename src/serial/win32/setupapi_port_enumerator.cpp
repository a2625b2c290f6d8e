// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/win32/setupapi_port_enumerator.h"

#include <windows.h>
// windows.h first: setupapi.h relies on its types.
#include <setupapi.h>

#include <array>
#include <set>
#include <string>

namespace qelmor {
namespace win32 {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide text is UTF-16");

// The Ports device setup class (COM and LPT ports).
constexpr GUID kPortsClass{
    0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// 1024 bytes: 511 characters and the terminator.
constexpr DWORD kNameBufferBytes = 1024;

// A registry text value as stored, without its terminator; empty when it
// cannot be read or is not text.
std::u16string TextValue(HKEY key, const wchar_t* name) {
  std::array<wchar_t, 512> buffer{};
  DWORD type = 0;
  DWORD bytes = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return {};
  }
  std::u16string text(reinterpret_cast<const char16_t*>(buffer.data()), bytes / sizeof(wchar_t));
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

// The device's port name ("COM3") from its device key; empty when it has none.
std::u16string PortNameOf(HDEVINFO devices, SP_DEVINFO_DATA& device) {
  const HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  if (key == INVALID_HANDLE_VALUE) return {};
  std::u16string name = TextValue(key, L"PortName");
  RegCloseKey(key);
  return name;
}

// The friendly name without the " (COM3)" that Windows appends.
std::u16string DescriptionOf(std::u16string friendly, const std::u16string& port) {
  const std::u16string tail = u" (" + port + u")";
  if (friendly.size() >= tail.size() &&
      friendly.compare(friendly.size() - tail.size(), tail.size(), tail) == 0) {
    friendly.resize(friendly.size() - tail.size());
  }
  return friendly;
}

// Ports that the serial drivers registered in HARDWARE\DEVICEMAP\SERIALCOMM
// and that `listed` does not hold yet (some virtual and legacy drivers
// create no Ports-class device), named after their kernel device.
void AddSerialCommPorts(const std::set<std::u16string>& listed,
                        std::vector<std::u16string>& names) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return;
  }
  for (DWORD index = 0;; ++index) {
    std::array<wchar_t, 256> value_name{};
    DWORD name_length = static_cast<DWORD>(value_name.size());
    if (RegEnumValueW(key, index, value_name.data(), &name_length, nullptr, nullptr, nullptr,
                      nullptr) != ERROR_SUCCESS) {
      break;
    }
    const std::u16string port = TextValue(key, value_name.data());
    if (port.empty() || listed.count(port) != 0) continue;
    std::u16string device(reinterpret_cast<const char16_t*>(value_name.data()), name_length);
    const size_t slash = device.find_last_of(u'\\');
    if (slash != std::u16string::npos) device.erase(0, slash + 1);
    names.push_back(FriendlyPortName(device, port));
  }
  RegCloseKey(key);
}

}  // namespace

std::optional<std::vector<std::u16string>> SetupApiPortEnumerator::FriendlyNames() {
  const HDEVINFO devices = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
  if (devices == INVALID_HANDLE_VALUE) return std::nullopt;

  std::vector<std::u16string> names;
  std::set<std::u16string> listed;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof(device);
  for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
    std::array<wchar_t, kNameBufferBytes / sizeof(wchar_t)> buffer{};
    if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, nullptr,
                                           reinterpret_cast<BYTE*>(buffer.data()), kNameBufferBytes,
                                           nullptr)) {
      continue;
    }
    // The stored text carries its terminator; the cleared buffer guards a
    // value that does not.
    size_t length = 0;
    while (length + 1 < buffer.size() && buffer[length] != L'\0') ++length;
    const std::u16string friendly(reinterpret_cast<const char16_t*>(buffer.data()), length);
    // With its port name known, parentheses in the description cannot be
    // taken for the port's.
    const std::u16string port = PortNameOf(devices, device);
    if (port.empty()) {
      names.push_back(friendly);
    } else {
      names.push_back(FriendlyPortName(DescriptionOf(friendly, port), port));
      listed.insert(port);
    }
  }
  SetupDiDestroyDeviceInfoList(devices);
  AddSerialCommPorts(listed, names);
  return names;
}

}  // namespace win32

std::unique_ptr<PortEnumerator> MakeSystemPortEnumerator() {
  return std::make_unique<win32::SetupApiPortEnumerator>();
}

}  // namespace qelmor
