// SPDX-License-Identifier: GPL-3.0-or-later
// The connection panel: open and close against a simulated line, a failed
// open with its reason, the settings locked while the port is open, and the
// scan button alternating between the two lists.

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include "gui/consoles/character_console_view.h"
#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"

#include "serial/port_enumerator.h"
#include "serial/port_watcher.h"
#include "serial/serial_port.h"
#include "shell_fixture.h"
#include "sim/pseudo_terminal.h"
#include "sim/simulated_line.h"
#include "../serial/loopback_server.h"

namespace id = qelmor::gui::ribbon_id;
using qelmor::gui::CharacterConsoleView;
using qelmor::gui::MainWindow;
using qelmor::gui::RibbonBar;

namespace {

// Drives the ribbon's connection controls against pseudo-terminal lines from SimulatedLine, local
// TCP servers and fake port sources. FakeEnumerator replaces the system port list with a fixed or
// failing answer a test can change between scans, and FakeWatcher lets a test fire a hot-plug
// notice from a thread of its own; the window takes ownership of both while the test keeps raw
// pointers to drive them. Opens, closes and scans finish asynchronously, so tests wait on
// PortOpening or ScanInProgress before checking, and CheckLocked verifies that the line settings
// and the scan command are disabled exactly while the port is open. Tests that open a port remove
// the Ports/Recent entry afterwards, and reconnect tests also remove Ports/Reconnect, so later
// windows start from the default state.
class FakeEnumerator : public qelmor::PortEnumerator {
 public:
  explicit FakeEnumerator(std::optional<std::vector<std::u16string>> names)
      : names(std::move(names)) {}
  // std::nullopt stands for a failed enumeration, which keeps the standard list; an empty vector
  // is a scan that found nothing and empties the list.
  std::optional<std::vector<std::u16string>> FriendlyNames() override { return names; }
  // Public so a test can change the answer between notices.
  std::optional<std::vector<std::u16string>> names;
};

// Hot-plug notices on demand, told from a thread of their own as the
// system's watchers tell them.
class FakeWatcher : public qelmor::PortWatcher {
 public:
  bool Start(Notify notify) override {
    // The callback is kept for Notify; returning true reports a started watcher.
    told = std::move(notify);
    return true;
  }
  // The callback runs on a new thread and is joined, so the notice comes from outside the GUI
  // thread but has been delivered when Notify returns; the window's reaction arrives through its
  // own events, hence the QTRY checks after it.
  void Notify() { std::thread(told).join(); }

 private:
  qelmor::PortWatcher::Notify told;
};

QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// The five line settings that must not change while the port is open.
const int kLocked[] = {id::kPortCombo, id::kBaudCombo, id::kParityCombo, id::kDataBitsCombo,
                       id::kStopBitsCombo};

void CheckLocked(MainWindow& window, bool locked) {
  // Each combo, the scan button and the scan command must be enabled exactly when not locked.
  for (int combo : kLocked) QCOMPARE(window.Ribbon().Combo(combo)->isEnabled(), !locked);
  QCOMPARE(window.Ribbon().Button(id::kPortScan)->isEnabled(), !locked);
  QCOMPARE(window.CommandEnabled(id::kPortScan), !locked);
}

// Starts a 200 ms loop of "$01M" in the character console; its record.
QPlainTextEdit* StartLoop(CharacterConsoleView& console) {
  console.findChild<QLineEdit*>(QStringLiteral("1000"))->setText(QStringLiteral("$01M"));
  console.findChild<QLineEdit*>(QStringLiteral("1007"))->setText(QStringLiteral("200"));
  // Clicking button 1005 starts the loop; callers poll the returned record edit, named 1003, for
  // replies.
  console.findChild<QPushButton*>(QStringLiteral("1005"))->click();
  return console.findChild<QPlainTextEdit*>(QStringLiteral("1003"));
}

// Bytes of ours that have reached the far end's side of `line`.
int ArrivedAt(const qelmor::sim::PseudoTerminal& line) {
  int queued = 0;
  // FIONREAD on the master end counts bytes queued for the far end to read; a failing ioctl counts
  // as 0 so callers keep polling.
  return ioctl(line.master_fd(), FIONREAD, &queued) == 0 ? queued : 0;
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
    // The rate index is checked again after closing, to show a close keeps the settings.
    ribbon.Combo(id::kBaudCombo)->setCurrentIndex(9);  // 56000

    ribbon.Button(id::kPortToggle)->click();

    QTRY_VERIFY(!window.PortOpening());
    QVERIFY(window.session.port().opened);
    QCOMPARE(ribbon.Button(id::kPortToggle)->text(), QStringLiteral("关闭/OFF"));
    // The large image follows the state: 8 while open, 7 after closing as checked below.
    QCOMPARE(ribbon.LargeImage(id::kPortToggle), 8);
    CheckLocked(window, true);
    // The scan button does nothing while the port is open.
    window.OnCommand(id::kPortScan);
    // The scan image stays 2, the value it shows with the standard list, since the command was
    // ignored.
    QCOMPARE(ribbon.SmallImage(id::kPortScan), 2);

    // The open port talks to the device.
    std::u16string reply;
    // SendText exchanges synchronously over the opened port; the simulated device's reply must
    // contain !017017.
    QCOMPARE(window.session.port().SendText(u"$01M", reply), qelmor::TextResult::kReply);
    QVERIFY(reply.find(u"!017017") != std::u16string::npos);

    ribbon.Button(id::kPortToggle)->click();

    QTRY_VERIFY(!window.PortOpening());
    QVERIFY(!window.session.port().opened);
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
    // The missing row names a device in parentheses that maps to /dev; the busy row's empty name
    // selects the spawned holder below; "-" empties the list so nothing is selected.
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
    pid_t other_program = 0;
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    if (friendly.isEmpty()) {
      // Another program holds the line, as `sleep < /dev/pts/N` would (our
      // own process holds the line's far end, so it is no holder).
      friendly = shell_test::SimulatedName(line);
      // posix_spawn rather than QProcess: ThreadSanitizer cannot follow Qt's clone().
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      // The line becomes the child's standard input, read-only and without becoming its
      // controlling terminal.
      posix_spawn_file_actions_addopen(&actions, 0, line.device_path().c_str(),
                                       O_RDONLY | O_NOCTTY, 0);
      char sleep_name[] = "sleep";
      char seconds[] = "600";
      char* argv[] = {sleep_name, seconds, nullptr};
      // posix_spawnp finds sleep on PATH; 600 s outlasts the test, and the child is killed at its
      // end.
      const int spawned = posix_spawnp(&other_program, "sleep", &actions, nullptr, argv, environ);
      posix_spawn_file_actions_destroy(&actions);
      QCOMPARE(spawned, 0);
      // The holder is seen once it has the line open.
      const std::string fd0 = "/proc/" + std::to_string(other_program) + "/fd/0";
      // Polled because the child opens the line only once it runs; the check compares its fd 0
      // link with the line's canonical path.
      const auto holds_the_line = [&] {
        std::error_code error;
        return std::filesystem::read_symlink(fd0, error) ==
               std::filesystem::canonical(line.device_path(), error);
      };
      QTRY_VERIFY(holds_the_line());
    }
    if (friendly == QStringLiteral("-")) {
      // An empty scan leaves no port in the combo, so the open has nothing to use.
      window.SetPortEnumerator(std::make_unique<FakeEnumerator>(std::vector<std::u16string>{}));
      window.OnPortScan();
      QTRY_VERIFY(!window.ScanInProgress());
      QCOMPARE(window.Ribbon().Combo(id::kPortCombo)->count(), 0);
    } else {
      window.AddPermanentPort(friendly);
    }

    window.OnCommand(id::kPortToggle);

    QTRY_VERIFY(!window.PortOpening());
    QVERIFY(!window.session.port().opened);
    // Exactly one message, for the failed open.
    QCOMPARE(messages.shown.size(), std::size_t{1});
    const qelmor::gui::Message& m = messages.shown.front();
    QCOMPARE(m.text, QStringLiteral("串口打开失败/Failed to open serial port"));
    QCOMPARE(m.caption, QStringLiteral("提示/Hint"));
    QCOMPARE(m.icon, qelmor::gui::MessageIcon::kNone);
    // Only the prefix is compared; what follows it, such as the holder's details in the busy row,
    // is not checked.
    QVERIFY2(m.informative.startsWith(informative), qPrintable(m.informative));
    QCOMPARE(window.Ribbon().Button(id::kPortToggle)->text(), QStringLiteral("打开/ON"));
    CheckLocked(window, false);
    if (other_program > 0) {
      ::kill(other_program, SIGKILL);
      ::waitpid(other_program, nullptr, 0);
    }
  }

  void scanTwiceReturnsToTheStandardList() {
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    window.SetPortEnumerator(std::make_unique<FakeEnumerator>(
        std::vector<std::u16string>{u"USB Serial [FTDI] (ttyUSB0)", u"串口/Serial port (ttyS4)"}));
    QComboBox* ports = window.Ribbon().Combo(id::kPortCombo);
    // A selection deep in the standard list must not survive the switch to the scanned list.
    ports->setCurrentIndex(41);

    window.Ribbon().Button(id::kPortScan)->click();
    QTRY_VERIFY(!window.ScanInProgress());
    // Image 3 marks the scanned list being shown, and the first found port is selected.
    QCOMPARE(window.Ribbon().SmallImage(id::kPortScan), 3);
    QCOMPARE(ports->count(), 2);
    QCOMPARE(ports->currentText(), QStringLiteral("USB Serial [FTDI] (ttyUSB0)"));
    // The device path comes from the name in the trailing parentheses: ttyUSB0 becomes
    // /dev/ttyUSB0.
    QVERIFY(window.session.port().ports.GetDevicePath(u"USB Serial [FTDI] (ttyUSB0)") ==
            u"/dev/ttyUSB0");
    ports->setCurrentIndex(1);

    window.Ribbon().Button(id::kPortScan)->click();
    QTRY_VERIFY(!window.ScanInProgress());
    QCOMPARE(window.Ribbon().SmallImage(id::kPortScan), 2);
    // A second press brings back the 99 standard entries with COM1 selected; the scanned selection
    // is not carried over.
    QCOMPARE(ports->count(), 99);
    QCOMPARE(ports->currentText(), QStringLiteral("COM1"));
  }

  void failedScanKeepsTheStandardList() {
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    window.SetPortEnumerator(std::make_unique<FakeEnumerator>(std::nullopt));
    window.OnPortScan();
    QTRY_VERIFY(!window.ScanInProgress());
    // A failed scan still switches the image to 3 but keeps the 99 standard entries with the first
    // selected.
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
    // The permanent port adds a 100th entry to the standard 99; an empty scan then leaves only it.
    QCOMPARE(ports->count(), 100);
    window.OnPortScan();
    QTRY_VERIFY(!window.ScanInProgress());
    QCOMPARE(ports->count(), 1);
    QCOMPARE(ports->currentText(), shell_test::SimulatedName(line));
    window.OnPortScan();
    QTRY_VERIFY(!window.ScanInProgress());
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
      // Selecting all makes the typed path replace the current text.
      combo->lineEdit()->selectAll();
      QTest::keyClicks(combo->lineEdit(), path);
      // Return enters the typed text as an item and selects it.
      QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
      QCOMPARE(combo->currentText(), path);
      QCOMPARE(combo->itemText(combo->currentIndex()), path);
      t.window->OnCommand(id::kPortToggle);
      QTRY_VERIFY(!t.window->PortOpening());
      QVERIFY(t.window->session.port().opened);
      std::u16string reply;
      QCOMPARE(t.window->session.port().SendText(u"$01M", reply), qelmor::TextResult::kReply);
      t.window->OnCommand(id::kPortToggle);
    }
    {
      // A new window offers it first, selected; a port typed and not yet
      // entered is taken by the open itself.
      shell_test::WindowUnderTest t;
      QComboBox* combo = t.window->Ribbon().Combo(id::kPortCombo);
      QCOMPARE(combo->itemText(0), path);
      QCOMPARE(combo->currentText(), path);
      // The path that opened is stored and offered first in a new window, moving COM1 to position
      // 1.
      QCOMPARE(combo->itemText(1), QStringLiteral("COM1"));
      // Typed but not entered: the open reads the line edit itself, so the failure names this
      // path.
      combo->lineEdit()->setText(QStringLiteral("/dev/qelmor-typed-nowhere"));
      t.window->OnCommand(id::kPortToggle);
      QTRY_VERIFY(!t.window->PortOpening());
      QVERIFY(!t.window->session.port().opened);
      QCOMPARE(messages.shown.size(), std::size_t{1});
      QVERIFY2(
          messages.shown.front().informative.contains(QStringLiteral("/dev/qelmor-typed-nowhere")),
          qPrintable(messages.shown.front().informative));
    }
    shell_test::LookSettings().remove(QStringLiteral("Ports/Recent"));
  }

  void aTypedPortIsNeverCompletedFromTheList() {
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    QComboBox* combo = t.window->Ribbon().Combo(id::kPortCombo);
    // Listed ports that start with what is typed below.
    combo->insertItem(0, QStringLiteral("/dev/qelmor-nowhere10"));
    combo->insertItem(0, QStringLiteral("tcp://127.0.0.1:99999"));
    for (const QString& typed :
         {QStringLiteral("tcp://"), QStringLiteral("/dev/qelmor-nowhere1")}) {
      combo->lineEdit()->setFocus();
      combo->lineEdit()->selectAll();
      // Backspace clears the selected text before typing.
      QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
      QTest::keyClicks(combo->lineEdit(), typed);
      QCOMPARE(combo->lineEdit()->text(), typed);
      QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
      QCOMPARE(combo->currentText(), typed);
    }
    // What opens is what was typed.
    t.window->OnCommand(id::kPortToggle);
    QTRY_VERIFY(!t.window->PortOpening());
    QVERIFY(!t.window->session.port().opened);
    QCOMPARE(messages.shown.size(), std::size_t{1});
    const QString why = messages.shown.front().informative;
    // Both checks are needed: /dev/qelmor-nowhere1 is a prefix of /dev/qelmor-nowhere10, so the
    // longer one would also contain the shorter.
    QVERIFY2(why.contains(QStringLiteral("/dev/qelmor-nowhere1")) &&
                 !why.contains(QStringLiteral("/dev/qelmor-nowhere10")),
             qPrintable(why));
    shell_test::LookSettings().remove(QStringLiteral("Ports/Recent"));
  }

  void hotPlugRefreshesTheListAndClosesAPulledPort() {
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    QComboBox* combo = window.Ribbon().Combo(id::kPortCombo);
    auto* enumerator =
        new FakeEnumerator(std::vector<std::u16string>{u"A (ttyUSB0)", u"B (ttyUSB1)"});
    // The window owns the enumerator; the raw pointer is kept to change its names later.
    window.SetPortEnumerator(std::unique_ptr<qelmor::PortEnumerator>(enumerator));
    auto* watcher = new FakeWatcher;
    window.SetPortWatcher(std::unique_ptr<qelmor::PortWatcher>(watcher));
    window.OnPortScan();
    QTRY_VERIFY(!window.ScanInProgress());
    combo->setCurrentIndex(combo->findText(QStringLiteral("B (ttyUSB1)")));

    // A goes, C comes: the list follows, B stays selected.
    enumerator->names = std::vector<std::u16string>{u"B (ttyUSB1)", u"C (ttyACM0)"};
    watcher->Notify();
    // The list follows the enumerator's order once the window has handled the notice.
    QTRY_COMPARE(Items(combo),
                 (QStringList{QStringLiteral("B (ttyUSB1)"), QStringLiteral("C (ttyACM0)")}));
    QCOMPARE(combo->currentText(), QStringLiteral("B (ttyUSB1)"));
    // The selected port goes: it stays listed and selected while away.
    enumerator->names = std::vector<std::u16string>{u"C (ttyACM0)"};
    watcher->Notify();
    QTRY_COMPARE(Items(combo),
                 (QStringList{QStringLiteral("C (ttyACM0)"), QStringLiteral("B (ttyUSB1)")}));
    QCOMPARE(combo->currentText(), QStringLiteral("B (ttyUSB1)"));
    QCOMPARE(window.session.port().ports.GetDevicePath(u"B (ttyUSB1)"), u"/dev/ttyUSB1");

    // An open port whose device goes is closed, and the user is told.
    qelmor::sim::SimulatedLine line;
    line.AddCharacterDevice(0x01);
    QVERIFY(line.Start());
    window.AddPermanentPort(shell_test::SimulatedName(line));
    window.OnCommand(id::kPortToggle);
    QTRY_VERIFY(!window.PortOpening());
    QVERIFY(window.session.port().opened);
    // The simulated line is still there, so this notice must not close it.
    watcher->Notify();  // a notice about another port changes nothing
    QTest::qWait(300);  // past the settling of notices and the look on the worker
    QVERIFY(window.session.port().opened);
    // Hanging up the far end makes the device look gone at the next notice.
    line.HangUp();
    watcher->Notify();
    QTRY_VERIFY(!window.session.port().opened);
    QCOMPARE(window.Ribbon().Button(id::kPortToggle)->text(), QStringLiteral("打开/ON"));
    QCOMPARE(messages.shown.size(), std::size_t{1});
    QCOMPARE(messages.shown.front().text, QStringLiteral("串口已断开/The port has gone"));
    QVERIFY(messages.shown.front().informative.contains(shell_test::SimulatedName(line)));
    CheckLocked(window, false);
    shell_test::LookSettings().remove(QStringLiteral("Ports/Recent"));
  }

  // An adapter pulled while a loop runs and plugged in again: with reconnect
  // on, the port stays open, the loop goes on, and the record marks the gap.
  void reconnectBridgesAPulledAdapter() {
    namespace fs = std::filesystem;
    shell_test::Messages messages;
    QTemporaryDir dir;
    // The adapter's stable name, as /dev/serial/by-id/ gives it.
    const fs::path adapter = fs::path(dir.path().toStdString()) / "usb-FTDI_FT232R_A1B2-if00-port0";
    auto first = std::make_unique<qelmor::sim::SimulatedLine>();
    first->AddCharacterDevice(0x01);
    QVERIFY(first->Start());
    fs::create_symlink(first->device_path(), adapter);
    {
      shell_test::WindowUnderTest t;
      MainWindow& window = *t.window;
      auto* watcher = new FakeWatcher;
      window.SetPortWatcher(std::unique_ptr<qelmor::PortWatcher>(watcher));
      QAbstractButton* reconnect = window.Ribbon().Button(id::kReconnect);
      // Reconnect is checkable and off by default; the tooltip and accessible name must be set.
      QVERIFY(reconnect->isCheckable() && !reconnect->isChecked());
      QVERIFY(!reconnect->toolTip().isEmpty() && !reconnect->accessibleName().isEmpty());
      reconnect->click();
      QVERIFY(reconnect->isChecked() && window.Reconnect());

      window.session.port().first_wait_ms = 100;
      window.Ribbon().Combo(id::kPortCombo)->lineEdit()->setText(QString::fromStdString(adapter));
      window.OnPortToggle();
      QTRY_VERIFY(!window.PortOpening());
      QVERIFY(window.session.port().opened);
      CharacterConsoleView& console = window.CharConsole();
      QPlainTextEdit* record = StartLoop(console);
      // Two replies show the loop running before the adapter is pulled.
      QTRY_VERIFY_WITH_TIMEOUT(record->toPlainText().count(QStringLiteral("!017017")) >= 2, 10000);

      // Pulled: the far end hangs up and the name goes.
      first->HangUp();
      // The name disappears and the far end hangs up before the notice, as with a pulled adapter.
      fs::remove(adapter);
      watcher->Notify();
      // The record's first line must carry the disconnect note, so newer entries stand above older
      // ones.
      QTRY_VERIFY_WITH_TIMEOUT(record->toPlainText().startsWith(QStringLiteral("20")) &&
                                   record->toPlainText()
                                       .section(QLatin1Char('\n'), 0, 0)
                                       .contains(QStringLiteral("串口已断开，等待重连")),
                               10000);
      // While waiting the port stays open, the loop keeps running and the toggle still reads OFF.
      QVERIFY(window.session.port().opened);
      QVERIFY(window.session.port().waiting_for_device());
      QVERIFY(console.Binding().loop_running());
      QCOMPARE(window.Ribbon().Button(id::kPortToggle)->text(), QStringLiteral("关闭/OFF"));
      QTest::qWait(600);  // ticks in the gap write nothing and say nothing
      QVERIFY(messages.shown.empty());

      // Plugged in again under the same name (another pty behind it).
      qelmor::sim::SimulatedLine second;
      second.AddCharacterDevice(0x01);
      QVERIFY(second.Start());
      // Same name, different pseudo-terminal behind it.
      fs::create_symlink(second.device_path(), adapter);
      watcher->Notify();
      QTRY_VERIFY_WITH_TIMEOUT(!window.session.port().waiting_for_device(), 10000);
      // The loop goes on above the note of the gap.
      QTRY_VERIFY_WITH_TIMEOUT(record->toPlainText()
                                   .section(QLatin1Char('\n'), 0, 0)
                                   .contains(QStringLiteral("!017017")),
                               10000);
      const QString text = record->toPlainText();
      QVERIFY2(text.contains(QStringLiteral("串口已重连，中断 ")), qPrintable(text));
      // The reconnect note, being newer, stands above the disconnect note.
      QVERIFY(text.indexOf(QStringLiteral("串口已重连")) <
              text.indexOf(QStringLiteral("串口已断开")));
      QVERIFY(messages.shown.empty());

      // Closed by hand while waiting: nothing reopens it.
      second.HangUp();
      fs::remove(adapter);
      watcher->Notify();
      QTRY_VERIFY_WITH_TIMEOUT(window.session.port().waiting_for_device(), 10000);
      // Button 1006 is clicked and the port closed while waiting; after that, the returning link
      // must not reopen it within the 1.5 s below.
      console.findChild<QPushButton*>(QStringLiteral("1006"))->click();
      window.OnPortToggle();
      QVERIFY(!window.session.port().opened);
      qelmor::sim::SimulatedLine third;
      // A device on this line is not needed: the test checks only that the port stays closed.
      QVERIFY(third.Start());
      fs::create_symlink(third.device_path(), adapter);
      watcher->Notify();
      QTest::qWait(1500);
      QVERIFY(!window.session.port().opened);
    }
    {
      // Remembered, and switched off again from the keyboard.
      shell_test::WindowUnderTest t;
      // The reconnect choice is remembered for the next window.
      QVERIFY(t.window->Reconnect());
      QVERIFY(t.window->Ribbon().Button(id::kReconnect)->isChecked());
      // The command id takes the keyboard path, not a click on the button.
      t.window->OnCommand(id::kReconnect);
      QVERIFY(!t.window->Reconnect());
    }
    shell_test::LookSettings().remove(QStringLiteral("Ports/Recent"));
    shell_test::LookSettings().remove(QStringLiteral("Ports/Reconnect"));
  }

  // Without reconnect, a loop on a pulled port stops at its failed exchange,
  // and the port is closed though no notice came.
  void closingCutsAPendingWriteShort_data();
  void closingCutsAPendingWriteShort();

  void aPulledPortIsClosedWithoutReconnect() {
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    qelmor::sim::SimulatedLine line;
    line.AddCharacterDevice(0x01);
    QVERIFY(line.Start());
    shell_test::OpenPortOn(window, line, 100);
    QVERIFY(window.session.port().opened);
    CharacterConsoleView& console = window.CharConsole();
    QPlainTextEdit* record = StartLoop(console);
    QTRY_VERIFY_WITH_TIMEOUT(record->toPlainText().contains(QStringLiteral("!017017")), 10000);

    // No notice: the loop's own exchange finds the device gone.
    line.HangUp();
    // No notice is sent: the loop's own failing exchange must find the device gone and close the
    // port.
    QTRY_VERIFY_WITH_TIMEOUT(!window.session.port().opened, 10000);
    QVERIFY(!console.Binding().loop_running());
    // The wait lets any further message arrive, so the count below means exactly two.
    QTest::qWait(500);
    // The failed exchange is reported first, then the loss of the port.
    QCOMPARE(messages.shown.size(), std::size_t{2});
    QCOMPARE(messages.shown[0].text, QStringLiteral("发送失败/Transmission failed"));
    QCOMPARE(messages.shown[1].text, QStringLiteral("串口已断开/The port has gone"));
    shell_test::LookSettings().remove(QStringLiteral("Ports/Recent"));
  }

  // A port server that goes away during a loop is a pulled adapter to the
  // window: without reconnect the port closes and the message names the lost
  // connection; with it the port waits, and carries on once the server is back.
  void aLostPortServerIsAGoneDevice() {
    shell_test::Messages messages;
    qelmor::sim::SimulatedLine line;
    line.AddCharacterDevice(0x01);
    QVERIFY(line.Start());
    // One simulated line serves both passes; each pass gets a new server on a new port and a new
    // window.
    for (const bool reconnect : {false, true}) {
      const uint16_t tcp = qelmor::test::FreePort();
      const QString url = QStringLiteral("tcp://127.0.0.1:%1").arg(tcp);
      auto server = qelmor::test::RawTcpServer(tcp, line.device_path());
      shell_test::WindowUnderTest t;
      MainWindow& window = *t.window;
      // The reconnect setting carries over between windows, so it is toggled only when it differs
      // from this pass.
      if (window.Reconnect() != reconnect) window.OnCommand(id::kReconnect);
      window.session.port().first_wait_ms = 100;
      window.Ribbon().Combo(id::kPortCombo)->lineEdit()->setText(url);
      window.OnPortToggle();
      QTRY_VERIFY(!window.PortOpening());
      QVERIFY2(window.session.port().opened, window.session.port().last_open_detail().c_str());
      CharacterConsoleView& console = window.CharConsole();
      QPlainTextEdit* record = StartLoop(console);
      QTRY_VERIFY_WITH_TIMEOUT(record->toPlainText().contains(QStringLiteral("!017017")), 10000);

      // Killing the server drops the connection in the middle of the loop.
      server->Kill();
      if (!reconnect) {
        QTRY_VERIFY_WITH_TIMEOUT(!window.session.port().opened, 10000);
        QVERIFY(!console.Binding().loop_running());
        QTRY_VERIFY_WITH_TIMEOUT(!messages.shown.empty() &&
                                     messages.shown.back().text ==
                                         QStringLiteral("串口已断开/The port has gone"),
                                 10000);
        QVERIFY(messages.shown.back().informative.contains(
            QStringLiteral("The connection to the port server was lost")));
        QVERIFY(messages.shown.back().informative.contains(url));
        // Cleared so the reconnect pass can require no messages at all.
        messages.shown.clear();
        continue;
      }
      QTRY_VERIFY_WITH_TIMEOUT(window.session.port().waiting_for_device(), 10000);
      QVERIFY(window.session.port().opened);
      QVERIFY(console.Binding().loop_running());
      // Reassigning starts a new server on the same port and device in place of the killed one.
      server = qelmor::test::RawTcpServer(tcp, line.device_path());
      QTRY_VERIFY_WITH_TIMEOUT(!window.session.port().waiting_for_device(), 10000);
      QTRY_VERIFY_WITH_TIMEOUT(record->toPlainText()
                                   .section(QLatin1Char('\n'), 0, 0)
                                   .contains(QStringLiteral("!017017")),
                               10000);
      QVERIFY(record->toPlainText().contains(QStringLiteral("串口已重连，中断 ")));
      QVERIFY(messages.shown.empty());
      console.findChild<QPushButton*>(QStringLiteral("1006"))->click();
      window.OnPortToggle();
      // Reconnect is switched off again so the setting ends as it started.
      window.OnCommand(id::kReconnect);
    }
    shell_test::LookSettings().remove(QStringLiteral("Ports/Recent"));
    shell_test::LookSettings().remove(QStringLiteral("Ports/Reconnect"));
  }
};

// A command longer than a pseudo-terminal holds, on a line whose far end
// never reads: OFF and the window's end cut its write short rather than
// leave the window waiting 2 s + 0.5 s a byte.
void PortTest::closingCutsAPendingWriteShort_data() {
  // false closes the port with OFF; true destroys the window itself.
  QTest::addColumn<bool>("end");
  QTest::newRow("OFF") << false;
  QTest::newRow("window closed") << true;
}

void PortTest::closingCutsAPendingWriteShort() {
  QFETCH(bool, end);
  qelmor::sim::PseudoTerminal line;
  QVERIFY(line.is_open());
  shell_test::Messages messages;
  shell_test::WindowUnderTest t;
  MainWindow& window = *t.window;
  // A bare pseudo-terminal with no device, so nothing reads what is written to it.
  window.AddPermanentPort(shell_test::SimulatedName(line.slave_path()));
  window.OnPortToggle();
  QTRY_VERIFY(!window.PortOpening());
  QVERIFY(window.session.port().opened);
  auto* console = window.findChild<CharacterConsoleView*>();
  QVERIFY(console);
  // 30000 bytes is more than the pseudo-terminal takes, so the write stays pending.
  console->findChild<QLineEdit*>(QStringLiteral("1000"))->setText(QString(30000, u'A'));
  // Button 1001 sends the command once.
  console->findChild<QPushButton*>(QStringLiteral("1001"))->click();
  // Waiting until some bytes have arrived ensures the write is under way before the close.
  QTRY_VERIFY_WITH_TIMEOUT(ArrivedAt(line) > 0, 10000);

  QElapsedTimer took;
  took.start();
  if (end) {
    // Destroying the window leaves `window` dangling, so the port check below runs only for OFF.
    t.window.reset();
  } else {
    window.Ribbon().Button(id::kPortToggle)->click();
  }
  const qint64 ms = took.elapsed();
  // The measured time is printed in every run, not only on failure.
  qInfo("[ figure ] %s with a write pending: %lld ms", end ? "window closed" : "OFF",
        static_cast<long long>(ms));
  // The close must take under 1 s, far below the 2 s + 0.5 s a byte the pending write would take.
  QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
  if (!end) QVERIFY(!window.session.port().opened);
  QVERIFY(messages.shown.empty());
}

QELMOR_SHELL_TEST_MAIN(PortTest)
#include "port_test.moc"
