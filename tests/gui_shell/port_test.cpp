// The connection panel: open and close against a simulated line, a failed
// open with its reason, the settings locked while the port is open, and the
// scan button alternating between the two lists.

#include <QAbstractButton>
#include <QComboBox>

#include "gui/ribbon/my_ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/qt_port_enumerator.h"
#include "serial/com_port.h"
#include "serial/port_enumerator.h"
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

void CheckLocked(CMainFrame& frame, bool locked) {
  for (int combo : kLocked) QCOMPARE(frame.Ribbon().Combo(combo)->isEnabled(), !locked);
  QCOMPARE(frame.Ribbon().Button(id::kPortScan)->isEnabled(), !locked);
  QCOMPARE(frame.CommandEnabled(id::kPortScan), !locked);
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
    shell_test::FrameUnderTest t;
    CMainFrame& frame = *t.frame;
    CMyRibbonBar& ribbon = frame.Ribbon();
    frame.AddPermanentPort(shell_test::SimulatedName(line));
    QCOMPARE(ribbon.Combo(id::kPortCombo)->currentText(), shell_test::SimulatedName(line));
    ribbon.Combo(id::kBaudCombo)->setCurrentIndex(9);  // 56000

    ribbon.Button(id::kPortToggle)->click();
    QVERIFY(frame.port.opened);
    QCOMPARE(ribbon.Button(id::kPortToggle)->text(), QStringLiteral("关闭/OFF"));
    QCOMPARE(ribbon.LargeImage(id::kPortToggle), 8);
    CheckLocked(frame, true);
    // The scan button does nothing while the port is open.
    frame.OnCommand(id::kPortScan);
    QCOMPARE(ribbon.SmallImage(id::kPortScan), 2);

    // The open port talks to the device.
    std::u16string reply;
    QCOMPARE(frame.port.SendText(u"$01M", reply), 1);
    QVERIFY(reply.find(u"!017017") != std::u16string::npos);

    ribbon.Button(id::kPortToggle)->click();
    QVERIFY(!frame.port.opened);
    QCOMPARE(ribbon.Button(id::kPortToggle)->text(), QStringLiteral("打开/ON"));
    QCOMPARE(ribbon.LargeImage(id::kPortToggle), 7);
    CheckLocked(frame, false);
    QCOMPARE(ribbon.Combo(id::kBaudCombo)->currentIndex(), 9);
    QCOMPARE(ribbon.Combo(id::kPortCombo)->currentText(), shell_test::SimulatedName(line));
    QVERIFY(messages.shown.empty());
  }

  void failedOpenSaysWhy_data() {
    QTest::addColumn<QString>("friendly");
    QTest::addColumn<QString>("informative");
    QTest::newRow("missing") << QStringLiteral("Gone (qelmor-no-such-tty)")
                             << QStringLiteral(
                                    "设备不存在/No such device：/dev/qelmor-no-such-tty");
    QTest::newRow("busy") << QString() << QStringLiteral("串口正被其他程序使用");
    QTest::newRow("nothing selected") << QStringLiteral("-") << QStringLiteral("没有选择串口");
  }

  void failedOpenSaysWhy() {
    QFETCH(QString, friendly);
    QFETCH(QString, informative);
    qelmor::sim::SimulatedLine line;
    qelmor::CComPort other_program;
    shell_test::Messages messages;
    shell_test::FrameUnderTest t;
    CMainFrame& frame = *t.frame;
    if (friendly.isEmpty()) {
      // Another program holds the line.
      friendly = shell_test::SimulatedName(line);
      other_program.ports.AddScannedPort(friendly.toStdU16String());
      QVERIFY(other_program.Open(friendly.toStdU16String(), 5, 2, 2, 0));
    }
    if (friendly == QStringLiteral("-")) {
      frame.SetPortEnumerator(std::make_unique<FakeEnumerator>(std::vector<std::u16string>{}));
      frame.OnPortScan();
      QCOMPARE(frame.Ribbon().Combo(id::kPortCombo)->count(), 0);
    } else {
      frame.AddPermanentPort(friendly);
    }

    frame.OnCommand(id::kPortToggle);
    QVERIFY(!frame.port.opened);
    QCOMPARE(messages.shown.size(), std::size_t{1});
    const qelmor::gui::Message& m = messages.shown.front();
    QCOMPARE(m.text, QStringLiteral("串口打开失败/Failed to open serial port"));
    QCOMPARE(m.caption, QStringLiteral("提示/Hint"));
    QCOMPARE(m.icon, qelmor::gui::MessageIcon::None);
    QVERIFY2(m.informative.startsWith(informative), qPrintable(m.informative));
    QCOMPARE(frame.Ribbon().Button(id::kPortToggle)->text(), QStringLiteral("打开/ON"));
    CheckLocked(frame, false);
    if (other_program.opened) other_program.Close();
  }

  void scanTwiceReturnsToTheStandardList() {
    shell_test::FrameUnderTest t;
    CMainFrame& frame = *t.frame;
    frame.SetPortEnumerator(std::make_unique<FakeEnumerator>(
        std::vector<std::u16string>{u"USB Serial [FTDI] (ttyUSB0)", u"串口/Serial port (ttyS4)"}));
    QComboBox* ports = frame.Ribbon().Combo(id::kPortCombo);
    ports->setCurrentIndex(41);

    frame.Ribbon().Button(id::kPortScan)->click();
    QCOMPARE(frame.Ribbon().SmallImage(id::kPortScan), 3);
    QCOMPARE(ports->count(), 2);
    QCOMPARE(ports->currentText(), QStringLiteral("USB Serial [FTDI] (ttyUSB0)"));
    QVERIFY(frame.port.ports.GetDevicePath(u"USB Serial [FTDI] (ttyUSB0)") == u"/dev/ttyUSB0");
    ports->setCurrentIndex(1);

    frame.Ribbon().Button(id::kPortScan)->click();
    QCOMPARE(frame.Ribbon().SmallImage(id::kPortScan), 2);
    QCOMPARE(ports->count(), 99);
    QCOMPARE(ports->currentText(), QStringLiteral("COM1"));
  }

  void failedScanKeepsTheStandardList() {
    shell_test::FrameUnderTest t;
    CMainFrame& frame = *t.frame;
    frame.SetPortEnumerator(std::make_unique<FakeEnumerator>(std::nullopt));
    frame.OnPortScan();
    QCOMPARE(frame.Ribbon().SmallImage(id::kPortScan), 3);
    QCOMPARE(frame.Ribbon().Combo(id::kPortCombo)->count(), 99);
    QCOMPARE(frame.Ribbon().Combo(id::kPortCombo)->currentIndex(), 0);
  }

  void permanentPortStaysThroughScans() {
    qelmor::sim::SimulatedLine line;
    shell_test::FrameUnderTest t;
    CMainFrame& frame = *t.frame;
    frame.SetPortEnumerator(std::make_unique<FakeEnumerator>(std::vector<std::u16string>{}));
    frame.AddPermanentPort(shell_test::SimulatedName(line));
    QComboBox* ports = frame.Ribbon().Combo(id::kPortCombo);
    QCOMPARE(ports->count(), 100);
    frame.OnPortScan();
    QCOMPARE(ports->count(), 1);
    QCOMPARE(ports->currentText(), shell_test::SimulatedName(line));
    frame.OnPortScan();
    QCOMPARE(ports->count(), 100);
    QCOMPARE(ports->currentText(), QStringLiteral("COM1"));
  }

  void friendlyNamesKeepThePortInTheFirstParentheses() {
    using qelmor::gui::FriendlyPortName;
    QCOMPARE(FriendlyPortName(QStringLiteral("USB-Serial (Prolific)"), QStringLiteral("ttyUSB0")),
             QStringLiteral("USB-Serial [Prolific] (ttyUSB0)"));
    QCOMPARE(FriendlyPortName(QString(), QStringLiteral("ttyS0")),
             QStringLiteral("串口/Serial port (ttyS0)"));
    qelmor::CScanCOM list;
    list.AddScannedPort(
        FriendlyPortName(QStringLiteral("A (B) C"), QStringLiteral("ttyACM1")).toStdU16String());
    QVERIFY(list.entries().front().path == u"/dev/ttyACM1");
  }
};

QELMOR_SHELL_TEST_MAIN(PortTest)
#include "port_test.moc"
