// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "serial/port_enumerator.h"
#include "serial/port_list.h"
#include "serial/port_paths.h"

namespace qelmor {
namespace {

// Stands in for a port scan with a fixed answer: std::nullopt plays a scan that could not run, and
// an empty vector plays a scan that ran and found nothing.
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
  // Set beforehand so the test proves that ListStandardPorts clears it.
  ports.scanned = true;
  ports.ListStandardPorts();
  ASSERT_EQ(ports.entries().size(), 99u);
  EXPECT_FALSE(ports.scanned);
  EXPECT_EQ(ports.entries().front().name, u"COM1");
  EXPECT_EQ(ports.entries().back().name, u"COM99");
  EXPECT_EQ(ports.GetDevicePath(u"COM1"), StandardPortPath(1));
  EXPECT_EQ(ports.GetDevicePath(u"COM10"), StandardPortPath(10));
  EXPECT_EQ(ports.GetDevicePath(u"COM99"), StandardPortPath(99));
  // Lookups match the listed name exactly: lower case, a trailing space, and numbers outside 1..99
  // all find no entry and give an empty path.
  EXPECT_EQ(ports.GetDevicePath(u"com3"), u"");
  EXPECT_EQ(ports.GetDevicePath(u"COM0"), u"");
  EXPECT_EQ(ports.GetDevicePath(u"COM100"), u"");
  EXPECT_EQ(ports.GetDevicePath(u"COM3 "), u"");

  ports.ListStandardPorts();  // replaces, never appends
  EXPECT_EQ(ports.entries().size(), 99u);
}

// The path is ScannedPortPrefix() plus the text up to the first ')' after the first '('. So
// "Vendor (R) Adapter (ttyUSB1)" gives "R". With no '(' the text runs from the start, so "only
// close) here" gives "only close". A ')' before the '(' or a '(' with no ')' gives an empty part.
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

// A scan that cannot run returns false and leaves both the entries and `scanned` as they were. A
// scan that runs, even one that finds nothing, replaces the whole list and sets `scanned`.
TEST(PortList, ScanReplacesTheListAndAFailedScanKeepsIt) {
  PortList ports;
  ports.ListStandardPorts();

  ListedEnumerator unavailable(std::nullopt);
  EXPECT_FALSE(ports.ScanPorts(unavailable));
  EXPECT_EQ(ports.entries().size(), 99u);
  EXPECT_FALSE(ports.scanned);

  ListedEnumerator two(std::vector<std::u16string>{u"A (ttyUSB0)", u"B (ttyACM0)"});
  EXPECT_TRUE(ports.ScanPorts(two));
  EXPECT_TRUE(ports.scanned);
  ASSERT_EQ(ports.entries().size(), 2u);
  EXPECT_EQ(ports.GetDevicePath(u"B (ttyACM0)"), ScannedPortPrefix() + u"ttyACM0");
  // The scan replaced the standard list, so the COM names are gone.
  EXPECT_EQ(ports.GetDevicePath(u"COM1"), u"");

  EXPECT_FALSE(ports.ScanPorts(unavailable));
  EXPECT_EQ(ports.entries().size(), 2u);
  EXPECT_TRUE(ports.scanned);

  ListedEnumerator none(std::vector<std::u16string>{});
  EXPECT_TRUE(ports.ScanPorts(none));
  EXPECT_TRUE(ports.entries().empty());
  EXPECT_TRUE(ports.scanned);

  ports.ListStandardPorts();
  EXPECT_FALSE(ports.scanned);
  EXPECT_EQ(ports.entries().front().name, u"COM1");

  ports.RemoveAllPorts();
  EXPECT_TRUE(ports.entries().empty());
}

// A typed "COMn" with n of 1 or more maps to StandardPortPath(n), even above 99, as COM120 shows.
// Any other text, including COM0 and the lower-case com3, is its own path.
TEST(PortList, TypedPortsOpenAsWritten) {
  PortList ports;
  ports.RemoveAllPorts();
  const struct {
    const char16_t* text;
    std::u16string path;
  } cases[] = {
      {u"/dev/ttyUSB0", u"/dev/ttyUSB0"},
      {u"/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0",
       u"/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0"},
      {u"tcp://10.0.0.5:4001", u"tcp://10.0.0.5:4001"},
      {u"COM7", StandardPortPath(7)},
      {u"COM120", StandardPortPath(120)},
      {u"COM0", u"COM0"},
      {u"com3", u"com3"},  // names are case-sensitive; a path of its own
  };
  for (const auto& c : cases) {
    ports.AddTypedPort(c.text);
    EXPECT_EQ(ports.GetDevicePath(c.text), c.path);
  }
  // A name already listed keeps its entry; nothing is added for it or for "".
  const size_t count = ports.entries().size();
  // COM7 is already listed and the empty text is ignored, so the count stays the same.
  ports.AddTypedPort(u"COM7");
  ports.AddTypedPort(u"");
  EXPECT_EQ(ports.entries().size(), count);

  // Remembered as typed where typing it again opens the same device; a
  // scanned friendly name by its path.
  ports.AddScannedPort(u"USB Serial (ttyUSB1)");
  // RecentFormOf gives a typed entry's own text, a scanned entry's device path, and an empty
  // string for a name that is not listed.
  EXPECT_EQ(ports.RecentFormOf(u"COM7"), u"COM7");
  EXPECT_EQ(ports.RecentFormOf(u"tcp://10.0.0.5:4001"), u"tcp://10.0.0.5:4001");
  EXPECT_EQ(ports.RecentFormOf(u"USB Serial (ttyUSB1)"), ScannedPortPrefix() + u"ttyUSB1");
  EXPECT_EQ(ports.RecentFormOf(u"not listed"), u"");
}

// RememberPort puts the name first, drops an earlier copy of it and ignores an empty name. COM1,
// /dev/ttyUSB0, COM1 gives {COM1, /dev/ttyUSB0}. Adding COMa through COMt then cuts the list to
// kRecentPortCount, with the newest, COMt, first.
TEST(PortList, RecentPortsMostRecentFirstWithoutRepeats) {
  std::vector<std::u16string> recent;
  recent = RememberPort(recent, u"COM1");
  recent = RememberPort(recent, u"/dev/ttyUSB0");
  recent = RememberPort(recent, u"COM1");
  recent = RememberPort(recent, u"");
  EXPECT_EQ(recent, (std::vector<std::u16string>{u"COM1", u"/dev/ttyUSB0"}));
  for (int i = 0; i < 20; ++i) recent = RememberPort(recent, u"COM" + std::u16string(1, u'a' + i));
  ASSERT_EQ(recent.size(), kRecentPortCount);
  EXPECT_EQ(recent.front(), u"COMt");
}

// The description is trimmed and its parentheses become brackets, so the port's own parentheses
// come first. An empty description gets a default label.
TEST(PortList, FriendlyNamesKeepThePortInTheFirstParentheses) {
  EXPECT_EQ(FriendlyPortName(u" USB-Serial (Prolific) ", u"ttyUSB0"),
            u"USB-Serial [Prolific] (ttyUSB0)");
  EXPECT_EQ(FriendlyPortName(u"", u"ttyS0"), u"串口/Serial port (ttyS0)");
  PortList list;
  // Without the bracket rewrite, "A (B) C" would resolve to the path "B" instead of ttyACM1.
  list.AddScannedPort(FriendlyPortName(u"A (B) C", u"ttyACM1"));
  EXPECT_EQ(list.entries().front().path, ScannedPortPrefix() + u"ttyACM1");
}

}  // namespace
}  // namespace qelmor
