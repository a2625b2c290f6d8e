// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial ports that Windows lists as present devices of the Ports setup
// class, by their friendly names ("Communications Port (COM1)"), then the
// ports of the SERIALCOMM registry key that no such device lists.

#include "serial/port_enumerator.h"

namespace qelmor::win32 {

class SetupApiPortEnumerator final : public PortEnumerator {
 public:
  // In the order SetupAPI lists them; a device without a readable friendly
  // name (none, or longer than 511 characters) is left out; nullopt when the
  // device list cannot be had.
  std::optional<std::vector<std::u16string>> FriendlyNames() override;
};

}  // namespace qelmor::win32
