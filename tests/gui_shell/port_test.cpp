// The connection panel: open and close against a simulated line, a failed
// open with its reason, the settings locked while the port is open, and the
// scan button alternating between the two lists.

#include <QAbstractButton>
#include <QComboBox>

#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/qt_port_enumerator.h"
#include "serial/port_enumerator.h"
#include "serial/serial_port.h"
#include "shell_fixture.h"
#include "sim/simulated_line.h"

namespace id = qelmor::gui::ribbon_id;

namespace {

class FakeEnumerator : public qelmor::PortEnumerator {
 public:
  explicit FakeEnumerator(std::optional<std::vector<std::u16string>> names)
      : names(std::move(names)) {}
  std::optional<std::vector<std::u16string>> FriendlyNames() override { return names; }
  std::optional<std::vector<std::u16string>> names;
};

const int kLocked[] = {id::kPortCombo, id::kBaudCombo, id::kParityCombo, id::kDataBitsCombo,
                       id::kStopBitsCombo};

void CheckLocked(MainWindow& window, bool locked) {
  for (int combo : kLocked) QCOMPARE(window.Ribbon().Combo(combo)->isEnabled(), !locked);
  QCOMPARE(window.Ribbon().Button(id::kPortScan)->isEnabled(), !locked);
  QCOMPARE(window.CommandEnabled(id::kPortScan), !locked);
}

}  // namespace

class PortTest : public QObject {
  Q_OBJECT

 private slots:
  void opensAndClosesTheSimulatedLine() {
    qelmor::sim::SimulatedLine line;
    line.AddCharacterDevice(0x01);
    QVERIFY(line.Start());
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    RibbonBar& ribbon = window.Ribbon();
    window.AddPermanentPort(shell_test::SimulatedName(line));
    QCOMPARE(ribbon.Combo(id::kPortCombo)->currentText(), shell_test::SimulatedName(line));
    ribbon.Combo(id::kBaudCombo)->setCurrentIndex(9);  // 56000

    ribbon.Button(id::kPortToggle)->click();
    QVERIFY(window.port.opened);
    QCOMPARE(ribbon.Button(id::kPortToggle)->text(), QStringLiteral("关闭/OFF"));
    QCOMPARE(ribbon.LargeImage(id::kPortToggle), 8);
    CheckLocked(window, true);
    // The scan button does nothing while the port is open.
    window.OnCommand(id::kPortScan);
    QCOMPARE(ribbon.SmallImage(id::kPortScan), 2);

    // The open port talks to the device.
    std::u16string reply;
    QCOMPARE(window.port.SendText(u"$01M", reply), 1);
    QVERIFY(reply.find(u"!017017") != std::u16string::npos);

    ribbon.Button(id::kPortToggle)->click();
    QVERIFY(!window.port.opened);
    QCOMPARE(ribbon.Button(id::kPortToggle)->text(), QStringLiteral("打开/ON"));
    QCOMPARE(ribbon.LargeImage(id::kPortToggle), 7);
    CheckLocked(window, false);
    QCOMPARE(ribbon.Combo(id::kBaudCombo)->currentIndex(), 9);
    QCOMPARE(ribbon.Combo(id::kPortCombo)->currentText(), shell_test::SimulatedName(line));
    QVERIFY(messages.shown.empty());
  }

  void failedOpenSaysWhy_data() {
    QTest::addColumn<QString>("friendly");
    QTest::addColumn<QString>("informative");
    QTest::newRow("missing") << QStringLiteral("Gone (qelmor-no-such-tty)")
                             << QStringLiteral(
                                    "设备不存在/No such device：\n/dev/qelmor-no-such-tty");
    QTest::newRow("busy") << QString() << QStringLiteral("串口正被其他程序使用");
    QTest::newRow("nothing selected") << QStringLiteral("-") << QStringLiteral("没有选择串口");
  }

  void failedOpenSaysWhy() {
    QFETCH(QString, friendly);
    QFETCH(QString, informative);
    qelmor::sim::SimulatedLine line;
    qelmor::SerialPort other_program;
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    if (friendly.isEmpty()) {
      // Another program holds the line.
      friendly = shell_test::SimulatedName(line);
      other_program.ports.AddScannedPort(friendly.toStdU16String());
      QVERIFY(other_program.Open(friendly.toStdU16String(), 5, 2, 2, 0));
    }
    if (friendly == QStringLiteral("-")) {
      window.SetPortEnumerator(std::make_unique<FakeEnumerator>(std::vector<std::u16string>{}));
      window.OnPortScan();
      QCOMPARE(window.Ribbon().Combo(id::kPortCombo)->count(), 0);
    } else {
      window.AddPermanentPort(friendly);
    }

    window.OnCommand(id::kPortToggle);
    QVERIFY(!window.port.opened);
    QCOMPARE(messages.shown.size(), std::size_t{1});
    const qelmor::gui::Message& m = messages.shown.front();
    QCOMPARE(m.text, QStringLiteral("串口打开失败/Failed to open serial port"));
    QCOMPARE(m.caption, QStringLiteral("提示/Hint"));
    QCOMPARE(m.icon, qelmor::gui::MessageIcon::None);
    QVERIFY2(m.informative.startsWith(informative), qPrintable(m.informative));
    QCOMPARE(window.Ribbon().Button(id::kPortToggle)->text(), QStringLiteral("打开/ON"));
    CheckLocked(window, false);
    if (other_program.opened) other_program.Close();
  }

  void scanTwiceReturnsToTheStandardList() {
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    window.SetPortEnumerator(std::make_unique<FakeEnumerator>(
        std::vector<std::u16string>{u"USB Serial [FTDI] (ttyUSB0)", u"串口/Serial port (ttyS4)"}));
    QComboBox* ports = window.Ribbon().Combo(id::kPortCombo);
    ports->setCurrentIndex(41);

    window.Ribbon().Button(id::kPortScan)->click();
    QCOMPARE(window.Ribbon().SmallImage(id::kPortScan), 3);
    QCOMPARE(ports->count(), 2);
    QCOMPARE(ports->currentText(), QStringLiteral("USB Serial [FTDI] (ttyUSB0)"));
    QVERIFY(window.port.ports.GetDevicePath(u"USB Serial [FTDI] (ttyUSB0)") == u"/dev/ttyUSB0");
    ports->setCurrentIndex(1);

    window.Ribbon().Button(id::kPortScan)->click();
    QCOMPARE(window.Ribbon().SmallImage(id::kPortScan), 2);
    QCOMPARE(ports->count(), 99);
    QCOMPARE(ports->currentText(), QStringLiteral("COM1"));
  }

  void failedScanKeepsTheStandardList() {
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    window.SetPortEnumerator(std::make_unique<FakeEnumerator>(std::nullopt));
    window.OnPortScan();
    QCOMPARE(window.Ribbon().SmallImage(id::kPortScan), 3);
    QCOMPARE(window.Ribbon().Combo(id::kPortCombo)->count(), 99);
    QCOMPARE(window.Ribbon().Combo(id::kPortCombo)->currentIndex(), 0);
  }

  void permanentPortStaysThroughScans() {
    qelmor::sim::SimulatedLine line;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    window.SetPortEnumerator(std::make_unique<FakeEnumerator>(std::vector<std::u16string>{}));
    window.AddPermanentPort(shell_test::SimulatedName(line));
    QComboBox* ports = window.Ribbon().Combo(id::kPortCombo);
    QCOMPARE(ports->count(), 100);
    window.OnPortScan();
    QCOMPARE(ports->count(), 1);
    QCOMPARE(ports->currentText(), shell_test::SimulatedName(line));
    window.OnPortScan();
    QCOMPARE(ports->count(), 100);
    QCOMPARE(ports->currentText(), QStringLiteral("COM1"));
  }

  void friendlyNamesKeepThePortInTheFirstParentheses() {
    using qelmor::gui::FriendlyPortName;
    QCOMPARE(FriendlyPortName(QStringLiteral("USB-Serial (Prolific)"), QStringLiteral("ttyUSB0")),
             QStringLiteral("USB-Serial [Prolific] (ttyUSB0)"));
    QCOMPARE(FriendlyPortName(QString(), QStringLiteral("ttyS0")),
             QStringLiteral("串口/Serial port (ttyS0)"));
    qelmor::PortList list;
    list.AddScannedPort(
        FriendlyPortName(QStringLiteral("A (B) C"), QStringLiteral("ttyACM1")).toStdU16String());
    QVERIFY(list.entries().front().path == u"/dev/ttyACM1");
  }
};

QELMOR_SHELL_TEST_MAIN(PortTest)
#include "port_test.moc"
