#include "serial/posix/sysfs_port_enumerator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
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

std::string Describe(const fs::path& device) {
  std::error_code ec;
  // A USB adapter: the product string of the USB device above the port.
  for (fs::path dir = device; dir.has_relative_path(); dir = dir.parent_path()) {
    const std::string product = Attribute(dir / "product");
    if (!product.empty()) return product;
  }
  // Otherwise the driver, above serial-core's own port and controller layers.
  for (fs::path dir = device; dir.has_relative_path(); dir = dir.parent_path()) {
    if (fs::read_symlink(dir / "subsystem", ec).filename() == "serial-base") continue;
    const fs::path driver = fs::read_symlink(dir / "driver", ec);
    if (!ec) return driver.filename().string();
  }
  return "Serial port";
}

}  // namespace

SysfsPortEnumerator::SysfsPortEnumerator(std::string class_dir) : class_dir(std::move(class_dir)) {}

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

  std::vector<std::u16string> names;
  for (const std::string& port : ports) {
    const fs::path device = fs::canonical(fs::path(class_dir) / port / "device", ec);
    const std::string description = ec ? std::string("Serial port") : Describe(device);
    names.push_back(FromUtf8(description + " (" + port + ")"));
  }
  return names;
}

}  // namespace qelmor::posix

namespace qelmor {

std::unique_ptr<PortEnumerator> MakeSystemPortEnumerator() {
  return std::make_unique<posix::SysfsPortEnumerator>();
}

}  // namespace qelmor
