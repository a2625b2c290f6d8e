#include "serial/win32/setupapi_port_enumerator.h"

#include <windows.h>
// windows.h first: setupapi.h relies on its types.
#include <setupapi.h>

#include <array>

namespace qelmor {
namespace win32 {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide text is UTF-16");

// The Ports device setup class (COM and LPT ports).
constexpr GUID kPortsClass{
    0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// 1024 bytes: 511 characters and the terminator.
constexpr DWORD kNameBufferBytes = 1024;

}  // namespace

std::optional<std::vector<std::u16string>> SetupApiPortEnumerator::FriendlyNames() {
  const HDEVINFO devices = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
  if (devices == INVALID_HANDLE_VALUE) return std::nullopt;

  std::vector<std::u16string> names;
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
    names.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
  }
  SetupDiDestroyDeviceInfoList(devices);
  return names;
}

}  // namespace win32

std::unique_ptr<PortEnumerator> MakeSystemPortEnumerator() {
  return std::make_unique<win32::SetupApiPortEnumerator>();
}

}  // namespace qelmor
