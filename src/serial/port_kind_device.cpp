// SPDX-License-Identifier: GPL-3.0-or-later
// The device behind any port text: the text's scheme picks a network port
// server, anything else is the platform's own port.

#include <memory>
#include <utility>

#include "serial/network_port.h"
#include "serial/network_serial_device.h"
#include "serial/serial_device.h"

namespace qelmor {
namespace {

// Keeps at most one device of each kind, made on first need and reused on later opens; `current`
// points at the one the last Open chose, and every other call forwards to it.
class PortKindDevice final : public SerialDevice {
 public:
  bool Open(const std::u16string& path, OpenError& why) override {
    // Closing the previous device first means that switching from a local port to a network one,
    // or back, never leaves the other device open.
    Close();
    const bool network = IsNetworkPortText(path);
    std::unique_ptr<SerialDevice>& kind = network ? network_device : local_device;
    if (!kind) {
      kind = network ? MakeNetworkSerialDevice() : MakeLocalSerialDevice();
      // A device made after SetStopCheck still gets the check that was stored then.
      kind->SetStopCheck(stop_check);
    }
    // `current` is set even when Open fails, so FailureDetail and GoneDetail report that device's
    // reason.
    current = kind.get();
    return current->Open(path, why);
  }
  void Configure(const LineSettings& settings) override {
    if (current) current->Configure(settings);
  }
  void Purge() override {
    if (current) current->Purge();
  }
  bool Write(const uint8_t* data, size_t count) override {
    return current && current->Write(data, count);
  }
  size_t QueuedBytes() override { return current ? current->QueuedBytes() : 0; }
  size_t Read(uint8_t* data, size_t count) override {
    return current ? current->Read(data, count) : 0;
  }
  void Close() override {
    if (current) current->Close();
  }
  std::string FailureDetail() const override { return current ? current->FailureDetail() : ""; }
  // With no device chosen yet, the line counts as confirmed and Gone reports false.
  bool LineConfirmed() const override { return !current || current->LineConfirmed(); }
  bool Gone() override { return current != nullptr && current->Gone(); }
  std::string GoneDetail() const override { return current ? current->GoneDetail() : ""; }
  bool WaitForInput(std::chrono::milliseconds timeout) override {
    return current != nullptr && current->WaitForInput(timeout);
  }
  void SetStopCheck(StopCheck check) override {
    stop_check = std::move(check);
    // The new check goes to both kinds, including the one not in use, so a later switch keeps it.
    for (const auto& kind : {local_device.get(), network_device.get()}) {
      if (kind) kind->SetStopCheck(stop_check);
    }
  }

 private:
  std::unique_ptr<SerialDevice> local_device;
  std::unique_ptr<SerialDevice> network_device;
  SerialDevice* current = nullptr;
  StopCheck stop_check;
};

}  // namespace

std::unique_ptr<SerialDevice> MakeSystemSerialDevice() {
  return std::make_unique<PortKindDevice>();
}

}  // namespace qelmor
