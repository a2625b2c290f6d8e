// SPDX-License-Identifier: GPL-3.0-or-later
// The connection panel: open and close against a simulated line, a failed
// open with its reason, the settings locked while the port is open, and the
// scan button alternating between the two lists.

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <unistd.h>
#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"

#include "serial/port_enumerator.h"
#include "serial/port_watcher.h"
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

// Hot-plug notices on demand: Notify() makes the descriptor readable.
class FakeWatcher : public qelmor::PortWatcher {
 public:
  FakeWatcher() {
    if (pipe(fds) != 0) fds[0] = fds[1] = -1;
  }
  ~FakeWatcher() override {
    close(fds[0]);
    close(fds[1]);
  }
  int NotifyDescriptor() const override { return fds[0]; }
  bool TakeChanges() override {
    char buffer[16];
    return read(fds[0], buffer, sizeof buffer) > 0;
  }
  void Notify() { [[maybe_unused]] ssize_t n = write(fds[1], "x", 1); }

 private:
  int fds[2];
};

QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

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
    shell_test::LookSettings().remove(QStringLiteral("Ports/Recent"));
  }

  void failedOpenSaysWhy_data() {
    QTest::addColumn<QString>("friendly");
    QTest::addColumn<QString>("informative");
    QTest::newRow("missing") << QStringLiteral("Gone (qelmor-no-such-tty)")
                             << QStringLiteral(
                                    "设备不存在/No such device：\n/dev/qelmor-no-such-tty");
    QTest::newRow("busy") << QString() << QStringLiteral("串口被占用/The port is in use: PID");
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

  void typedPortOpensAndComesFirstNextTime() {
    qelmor::sim::SimulatedLine line;
    line.AddCharacterDevice(0x01);
    QVERIFY(line.Start());
    shell_test::Messages messages;
    const QString path = QString::fromStdString(line.device_path());
    {
      shell_test::WindowUnderTest t;
      QComboBox* combo = t.window->Ribbon().Combo(id::kPortCombo);
      QVERIFY(combo->isEditable());
      QVERIFY(!combo->lineEdit()->accessibleName().isEmpty());
      combo->lineEdit()->setFocus();
      combo->lineEdit()->selectAll();
      QTest::keyClicks(combo->lineEdit(), path);
      QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
      QCOMPARE(combo->currentText(), path);
      QCOMPARE(combo->itemText(combo->currentIndex()), path);
      t.window->OnCommand(id::kPortToggle);
      QVERIFY(t.window->port.opened);
      std::u16string reply;
      QCOMPARE(t.window->port.SendText(u"$01M", reply), 1);
      t.window->OnCommand(id::kPortToggle);
    }
    {
      // A new window offers it first, selected; a port typed and not yet
      // entered is taken by the open itself.
      shell_test::WindowUnderTest t;
      QComboBox* combo = t.window->Ribbon().Combo(id::kPortCombo);
      QCOMPARE(combo->itemText(0), path);
      QCOMPARE(combo->currentText(), path);
      QCOMPARE(combo->itemText(1), QStringLiteral("COM1"));
      combo->lineEdit()->setText(QStringLiteral("/dev/qelmor-typed-nowhere"));
      t.window->OnCommand(id::kPortToggle);
      QVERIFY(!t.window->port.opened);
      QCOMPARE(messages.shown.size(), std::size_t{1});
      QVERIFY2(
          messages.shown.front().informative.contains(QStringLiteral("/dev/qelmor-typed-nowhere")),
          qPrintable(messages.shown.front().informative));
    }
    shell_test::LookSettings().remove(QStringLiteral("Ports/Recent"));
  }

  void hotPlugRefreshesTheListAndClosesAPulledPort() {
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    QComboBox* combo = window.Ribbon().Combo(id::kPortCombo);
    auto* enumerator =
        new FakeEnumerator(std::vector<std::u16string>{u"A (ttyUSB0)", u"B (ttyUSB1)"});
    window.SetPortEnumerator(std::unique_ptr<qelmor::PortEnumerator>(enumerator));
    auto* watcher = new FakeWatcher;
    window.SetPortWatcher(std::unique_ptr<qelmor::PortWatcher>(watcher));
    window.OnPortScan();
    combo->setCurrentIndex(combo->findText(QStringLiteral("B (ttyUSB1)")));

    // A goes, C comes: the list follows, B stays selected.
    enumerator->names = std::vector<std::u16string>{u"B (ttyUSB1)", u"C (ttyACM0)"};
    watcher->Notify();
    QTRY_COMPARE(Items(combo),
                 (QStringList{QStringLiteral("B (ttyUSB1)"), QStringLiteral("C (ttyACM0)")}));
    QCOMPARE(combo->currentText(), QStringLiteral("B (ttyUSB1)"));
    // The selected port goes: it stays listed and selected while away.
    enumerator->names = std::vector<std::u16string>{u"C (ttyACM0)"};
    watcher->Notify();
    QTRY_COMPARE(Items(combo),
                 (QStringList{QStringLiteral("C (ttyACM0)"), QStringLiteral("B (ttyUSB1)")}));
    QCOMPARE(combo->currentText(), QStringLiteral("B (ttyUSB1)"));
    QCOMPARE(window.port.ports.GetDevicePath(u"B (ttyUSB1)"), u"/dev/ttyUSB1");

    // An open port whose device goes is closed, and the user is told.
    qelmor::sim::SimulatedLine line;
    line.AddCharacterDevice(0x01);
    QVERIFY(line.Start());
    window.AddPermanentPort(shell_test::SimulatedName(line));
    window.OnCommand(id::kPortToggle);
    QVERIFY(window.port.opened);
    watcher->Notify();  // a notice about another port changes nothing
    QTest::qWait(50);
    QVERIFY(window.port.opened);
    line.HangUp();
    watcher->Notify();
    QTRY_VERIFY(!window.port.opened);
    QCOMPARE(window.Ribbon().Button(id::kPortToggle)->text(), QStringLiteral("打开/ON"));
    QCOMPARE(messages.shown.size(), std::size_t{1});
    QCOMPARE(messages.shown.front().text, QStringLiteral("串口已断开/The port has gone"));
    QVERIFY(messages.shown.front().informative.contains(shell_test::SimulatedName(line)));
    CheckLocked(window, false);
    shell_test::LookSettings().remove(QStringLiteral("Ports/Recent"));
  }
};

QELMOR_SHELL_TEST_MAIN(PortTest)
#include "port_test.moc"
