#include <gtest/gtest.h>

#include "serial/port_enumerator.h"
#include "serial/port_list.h"
#include "serial/port_paths.h"

namespace qelmor {
namespace {

class ListedEnumerator final : public PortEnumerator {
 public:
  explicit ListedEnumerator(std::optional<std::vector<std::u16string>> names)
      : names(std::move(names)) {}
  std::optional<std::vector<std::u16string>> FriendlyNames() override { return names; }

 private:
  std::optional<std::vector<std::u16string>> names;
};

TEST(PortList, StandardListIsCom1ToCom99) {
  PortList ports;
  ports.scanned = 1;
  ports.ListStandardPorts();
  ASSERT_EQ(ports.entries().size(), 99u);
  EXPECT_EQ(ports.scanned, 0);
  EXPECT_EQ(ports.entries().front().name, u"COM1");
  EXPECT_EQ(ports.entries().back().name, u"COM99");
  EXPECT_EQ(ports.GetDevicePath(u"COM1"), StandardPortPath(1));
  EXPECT_EQ(ports.GetDevicePath(u"COM10"), StandardPortPath(10));
  EXPECT_EQ(ports.GetDevicePath(u"COM99"), StandardPortPath(99));
  EXPECT_EQ(ports.GetDevicePath(u"com3"), u"");
  EXPECT_EQ(ports.GetDevicePath(u"COM0"), u"");
  EXPECT_EQ(ports.GetDevicePath(u"COM100"), u"");
  EXPECT_EQ(ports.GetDevicePath(u"COM3 "), u"");

  ports.ListStandardPorts();  // replaces, never appends
  EXPECT_EQ(ports.entries().size(), 99u);
}

TEST(PortList, ScannedPathIsTheTextInTheFirstParentheses) {
  const struct {
    std::u16string friendly;
    std::u16string part;
  } cases[] = {
      {u"Communications Port (COM1)", u"COM1"},
      {u"USB-SERIAL CH340 (ttyUSB0)", u"ttyUSB0"},
      {u"Vendor (R) Adapter (ttyUSB1)", u"R"},
      {u"no parentheses", u""},
      {u"only close) here", u"only close"},
      {u"open ( without close", u""},
      {u"close) before (open", u""},
      {u"()", u""},
  };
  for (const auto& c : cases) {
    PortList ports;
    ports.AddScannedPort(c.friendly);
    ASSERT_EQ(ports.entries().size(), 1u);
    EXPECT_EQ(ports.entries()[0].name, c.friendly);
    EXPECT_EQ(ports.entries()[0].path, ScannedPortPrefix() + c.part);
  }
}

TEST(PortList, ScanReplacesTheListAndAFailedScanKeepsIt) {
  PortList ports;
  ports.ListStandardPorts();

  ListedEnumerator unavailable(std::nullopt);
  EXPECT_EQ(ports.ScanPorts(unavailable), -1);
  EXPECT_EQ(ports.entries().size(), 99u);
  EXPECT_EQ(ports.scanned, 0);

  ListedEnumerator two(std::vector<std::u16string>{u"A (ttyUSB0)", u"B (ttyACM0)"});
  EXPECT_EQ(ports.ScanPorts(two), 0);
  EXPECT_EQ(ports.scanned, 1);
  ASSERT_EQ(ports.entries().size(), 2u);
  EXPECT_EQ(ports.GetDevicePath(u"B (ttyACM0)"), ScannedPortPrefix() + u"ttyACM0");
  EXPECT_EQ(ports.GetDevicePath(u"COM1"), u"");

  EXPECT_EQ(ports.ScanPorts(unavailable), -1);
  EXPECT_EQ(ports.entries().size(), 2u);
  EXPECT_EQ(ports.scanned, 1);

  ListedEnumerator none(std::vector<std::u16string>{});
  EXPECT_EQ(ports.ScanPorts(none), 0);
  EXPECT_TRUE(ports.entries().empty());
  EXPECT_EQ(ports.scanned, 1);

  ports.ListStandardPorts();
  EXPECT_EQ(ports.scanned, 0);
  EXPECT_EQ(ports.entries().front().name, u"COM1");

  ports.RemoveAllPorts();
  EXPECT_TRUE(ports.entries().empty());
}

}  // namespace
}  // namespace qelmor
