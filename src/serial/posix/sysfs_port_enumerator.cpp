// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/posix/sysfs_port_enumerator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <system_error>
#include <tuple>

#include "codec/utf8.h"

namespace qelmor::posix {
namespace {

namespace fs = std::filesystem;

// The first line of a sysfs attribute; empty when it cannot be read.
std::string Attribute(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// Name order with the trailing number compared by value.
bool NaturalLess(const std::string& a, const std::string& b) {
  const auto split = [](const std::string& s) {
    size_t digits = s.size();
    while (digits > 0 && s[digits - 1] >= '0' && s[digits - 1] <= '9') --digits;
    const std::string number = s.substr(digits);
    return std::make_tuple(s.substr(0, digits), number.size(), number);
  };
  return split(a) < split(b);
}

// The USB device above the port: the first folder with a product string.
std::optional<fs::path> UsbDeviceOf(const fs::path& device) {
  for (fs::path dir = device; dir.has_relative_path(); dir = dir.parent_path()) {
    if (!Attribute(dir / "product").empty()) return dir;
  }
  return std::nullopt;
}

// "manufacturer product SN serial", leaving out what is missing and a
// manufacturer that the product name already carries.
std::string DescribeUsb(const fs::path& usb) {
  const std::string manufacturer = Attribute(usb / "manufacturer");
  const std::string product = Attribute(usb / "product");
  const std::string serial = Attribute(usb / "serial");
  std::string text = product;
  if (!manufacturer.empty() && product.find(manufacturer) == std::string::npos) {
    text = manufacturer + " " + text;
  }
  if (!serial.empty()) text += " SN " + serial;
  return text;
}

// The by-id name of each port that has one, by the port's tty name.
std::map<std::string, std::string> ByIdNames(const std::string& by_id_dir) {
  std::map<std::string, std::string> names;
  std::error_code ec;
  fs::directory_iterator it(by_id_dir, ec);
  if (ec) return names;
  for (const fs::directory_entry& link : it) {
    const fs::path target = fs::read_symlink(link.path(), ec);
    if (ec) continue;
    const std::string port = target.filename().string();
    const std::string name = link.path().filename().string();
    // Two names for one port (several interfaces): the first by name.
    auto [at, added] = names.emplace(port, name);
    if (!added && name < at->second) at->second = name;
  }
  return names;
}

std::string Describe(const fs::path& device) {
  std::error_code ec;
  // A USB adapter: the product string of the USB device above the port.
  if (const auto usb = UsbDeviceOf(device)) return Attribute(*usb / "product");
  // Otherwise the driver, above serial-core's own port and controller layers.
  for (fs::path dir = device; dir.has_relative_path(); dir = dir.parent_path()) {
    if (fs::read_symlink(dir / "subsystem", ec).filename() == "serial-base") continue;
    const fs::path driver = fs::read_symlink(dir / "driver", ec);
    if (!ec) return driver.filename().string();
  }
  return "Serial port";
}

}  // namespace

SysfsPortEnumerator::SysfsPortEnumerator(std::string class_dir, std::string by_id_dir)
    : class_dir(std::move(class_dir)), by_id_dir(std::move(by_id_dir)) {}

std::optional<std::vector<std::u16string>> SysfsPortEnumerator::FriendlyNames() {
  std::error_code ec;
  fs::directory_iterator it(class_dir, ec);
  if (ec) return std::nullopt;
  std::vector<std::string> ports;
  for (const fs::directory_entry& entry : it) {
    const fs::path device = entry.path() / "device";
    if (!fs::exists(device, ec)) continue;
    // serial-core lists every possible 8250 line; type 0 has no UART.
    if (Attribute(entry.path() / "type") == "0") continue;
    ports.push_back(entry.path().filename().string());
  }
  std::sort(ports.begin(), ports.end(), NaturalLess);

  const std::map<std::string, std::string> by_id = ByIdNames(by_id_dir);
  std::vector<std::u16string> names;
  for (const std::string& port : ports) {
    const fs::path device = fs::canonical(fs::path(class_dir) / port / "device", ec);
    const auto stable = by_id.find(port);
    std::string description;
    if (stable != by_id.end() && !ec && UsbDeviceOf(device)) {
      description = DescribeUsb(*UsbDeviceOf(device));
    } else {
      description = ec ? std::string("Serial port") : Describe(device);
    }
    // Shown under /dev, the prefix every scanned path gets.
    const std::string shown = stable != by_id.end() ? "serial/by-id/" + stable->second : port;
    names.push_back(FriendlyPortName(FromUtf8(description), FromUtf8(shown)));
  }
  return names;
}

}  // namespace qelmor::posix

namespace qelmor {

std::unique_ptr<PortEnumerator> MakeSystemPortEnumerator() {
  return std::make_unique<posix::SysfsPortEnumerator>();
}

}  // namespace qelmor
