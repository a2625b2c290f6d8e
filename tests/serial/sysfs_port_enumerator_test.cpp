// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "serial/port_list.h"
#include "serial/port_paths.h"
#include "serial/posix/sysfs_port_enumerator.h"

namespace qelmor::posix {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// A small copy of the sysfs shapes that serial ports take.
class FakeSysfs : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qelmor-sysfs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path Dir(const std::string& relative) {
    fs::create_directories(root / relative);
    return root / relative;
  }
  void File(const std::string& relative, const std::string& text) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative) << text;
  }
  void Link(const std::string& relative, const std::string& target) {
    fs::create_directories((root / relative).parent_path());
    fs::create_directory_symlink(Dir(target), root / relative);
  }
  // A tty class entry whose device is `device` ("" for none).
  void Tty(const std::string& name, const std::string& device, const char* type = nullptr) {
    Dir("class/tty/" + name);
    if (!device.empty()) Link("class/tty/" + name + "/device", device);
    if (type != nullptr) File("class/tty/" + name + "/type", type);
  }

  fs::path root;
};

TEST_F(FakeSysfs, ListsPortsWithADeviceByFriendlyName) {
  // A USB adapter: the product name sits on the USB device two levels up.
  File("devices/usb1/1-1/product", "USB-Serial Controller\n");
  Link("devices/usb1/1-1/1-1:1.0/ttyUSB0/driver", "drivers/pl2303");
  Tty("ttyUSB0", "devices/usb1/1-1/1-1:1.0/ttyUSB0");
  // A USB device without a product string: the driver names it.
  Link("devices/usb1/1-2/1-2:1.0/driver", "drivers/cdc_acm");
  Tty("ttyACM0", "devices/usb1/1-2/1-2:1.0");
  // A built-in UART behind serial-core's port and controller layers.
  const std::string uart = "devices/pnp0/00:00/00:00:0/00:00:0.0";
  Link(uart + "/subsystem", "bus/serial-base");
  Link(uart + "/driver", "drivers/port");
  Link("devices/pnp0/00:00/00:00:0/subsystem", "bus/serial-base");
  Link("devices/pnp0/00:00/00:00:0/driver", "drivers/ctrl");
  Link("devices/pnp0/00:00/driver", "drivers/serial");
  Tty("ttyS0", uart, "4\n");
  // Lines of the platform driver, one without a UART.
  Link("devices/platform/serial8250/driver", "drivers/serial8250");
  Tty("ttyS1", "devices/platform/serial8250", "0\n");
  Tty("ttyS2", "devices/platform/serial8250", "4\n");
  Tty("ttyS10", "devices/platform/serial8250", "4\n");
  // Virtual consoles have no device.
  Tty("tty0", "");
  Tty("console", "");

  SysfsPortEnumerator enumerator((root / "class/tty").string(), (root / "no-by-id").string());
  const auto names = enumerator.FriendlyNames();
  ASSERT_TRUE(names.has_value());
  EXPECT_THAT(*names, ElementsAre(u"cdc_acm (ttyACM0)", u"serial (ttyS0)", u"serial8250 (ttyS2)",
                                  u"serial8250 (ttyS10)", u"USB-Serial Controller (ttyUSB0)"));
}

TEST_F(FakeSysfs, NoPortsIsAnEmptyListAndNoClassFolderAFailure) {
  Tty("tty0", "");
  SysfsPortEnumerator empty((root / "class/tty").string(), (root / "no-by-id").string());
  const auto names = empty.FriendlyNames();
  ASSERT_TRUE(names.has_value());
  EXPECT_TRUE(names->empty());

  SysfsPortEnumerator missing((root / "no/such/class").string());
  EXPECT_FALSE(missing.FriendlyNames().has_value());
}

TEST_F(FakeSysfs, UsbAdaptersGoByTheirStableByIdNames) {
  File("devices/usb1/1-1/manufacturer", "FTDI\n");
  File("devices/usb1/1-1/product", "FT232R USB UART\n");
  File("devices/usb1/1-1/serial", "A10K1ABC\n");
  Tty("ttyUSB0", "devices/usb1/1-1/1-1:1.0/ttyUSB0");
  // The product name already carries the maker; no serial number.
  File("devices/usb1/1-2/manufacturer", "Prolific\n");
  File("devices/usb1/1-2/product", "Prolific (PL2303) Serial\n");
  Tty("ttyUSB1", "devices/usb1/1-2/1-2:1.0/ttyUSB1");
  // A USB port without a by-id link keeps its tty name.
  File("devices/usb1/1-3/product", "CDC\n");
  Tty("ttyACM0", "devices/usb1/1-3/1-3:1.0");
  const fs::path by_id = Dir("dev/serial/by-id");
  fs::create_symlink("../../ttyUSB0", by_id / "usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0");
  fs::create_symlink("../../ttyUSB1", by_id / "usb-Prolific_PL2303-if00-port0");
  fs::create_symlink("../../ttyUSB1", by_id / "usb-Prolific_PL2303-if01-port0");

  SysfsPortEnumerator enumerator((root / "class/tty").string(), by_id.string());
  const auto names = enumerator.FriendlyNames();
  ASSERT_TRUE(names.has_value());
  EXPECT_THAT(
      *names,
      ElementsAre(u"CDC (ttyACM0)",
                  u"FTDI FT232R USB UART SN A10K1ABC "
                  u"(serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0)",
                  u"Prolific [PL2303] Serial (serial/by-id/usb-Prolific_PL2303-if00-port0)"));
  // Opened by the by-id path.
  PortList ports;
  ASSERT_TRUE(ports.ScanPorts(enumerator));
  EXPECT_EQ(ports.GetDevicePath((*names)[1]),
            u"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0");
}

// A port opened by its kernel name is reopened by its by-id name, so a
// re-plugged adapter that comes back as another ttyUSBn is still found.
TEST_F(FakeSysfs, TheStableNameOfAPortIsItsByIdLink) {
  File("dev/ttyUSB0", "");
  File("dev/ttyUSB1", "");
  const fs::path by_id = Dir("by-id");
  fs::create_symlink(root / "dev/ttyUSB1", by_id / "usb-FTDI_FT232R_A1B2-if00-port0");
  const auto path = [&](const fs::path& p) { return p.u16string(); };
  EXPECT_EQ(StablePortPath(path(root / "dev/ttyUSB1"), by_id.string()),
            path(by_id / "usb-FTDI_FT232R_A1B2-if00-port0"));
  EXPECT_EQ(StablePortPath(path(root / "dev/ttyUSB0"), by_id.string()), path(root / "dev/ttyUSB0"));
  EXPECT_EQ(StablePortPath(path(by_id / "usb-FTDI_FT232R_A1B2-if00-port0"), by_id.string()),
            path(by_id / "usb-FTDI_FT232R_A1B2-if00-port0"));
  EXPECT_EQ(StablePortPath(u"tcp://127.0.0.1:4001", by_id.string()), u"tcp://127.0.0.1:4001");
  EXPECT_EQ(StablePortPath(path(root / "dev/ttyUSB1"), (root / "none").string()),
            path(root / "dev/ttyUSB1"));
}

// A remembered port whose node has gone is told apart; a port server's
// address is never taken for a missing file.
TEST_F(FakeSysfs, MissingPortPaths) {
  File("dev/ttyS0", "");
  const fs::path by_id = Dir("by-id");
  fs::create_symlink(root / "dev/ttyUSB1", by_id / "usb-gone-if00-port0");
  const struct {
    std::u16string path;
    bool missing;
  } cases[] = {
      {(root / "dev/ttyUSB0").u16string(), true},
      {(root / "dev/ttyS0").u16string(), false},
      {by_id.u16string(), false},
      {(by_id / "usb-gone-if00-port0").u16string(), true},  // a link to nothing
      {u"tcp://127.0.0.1:4001", false},
      {u"rfc2217://host:2217", false},
      {u"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PortPathMissing(c.path), c.missing) << fs::path(c.path).string();
}

}  // namespace
}  // namespace qelmor::posix
