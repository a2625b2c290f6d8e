// SPDX-License-Identifier: GPL-3.0-or-later
// The slave address typed on the ribbon and the address search on a line.

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>

#include "gui/library/library_tree_view.h"
#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"
#include "shell_fixture.h"
#include "sim/simulated_line.h"

namespace id = qelmor::gui::ribbon_id;
using qelmor::gui::LibraryTreeView;
using qelmor::gui::MainWindow;

class SlaveSearchTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives the text typed after clearing the edit, the slave address the tree must hold
  // afterwards, how many "数据非法" boxes Return raises, and how the problem note beside the edit must
  // begin. "x-y" has three characters that are not hex digits, so it expects three boxes. "G1" and
  // "1G" have one each, wherever it sits.
  void enterReportsEachInvalidCharacter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("boxes");        // "数据非法", one for each character
    QTest::addColumn<QString>("problem");  // how the problem beside the edit starts
    // Every rejected text must leave the tree at this sentinel rather than at some partly parsed
    // number.
    const int none = LibraryTreeView::kNoSlaveAddress;
    QTest::newRow("G1") << "G1" << none << 1 << "数据非法：G 不是十六进制数字";
    QTest::newRow("1G") << "1G" << none << 1 << "数据非法：G 不是十六进制数字";
    // Lower-case digits are accepted: "ff" is 0xFF = 255 and "0A" is 10, with no box and an empty
    // problem note.
    QTest::newRow("ff") << "ff" << 255 << 0 << "";
    QTest::newRow("0A") << "0A" << 10 << 0 << "";
    QTest::newRow("x-y") << "x-y" << none << 3 << "数据非法：x-y 不是十六进制数字";
    // Neither the broadcast address 00 nor a low byte is taken in their place.
    QTest::newRow("empty") << "" << none << 0 << "没有输入数据：有效范围是 00–FF";
    // "100" is made only of hex digits but is 0x100 = 256, one past FF. It is refused as out of
    // range with no per-character box.
    QTest::newRow("100") << "100" << none << 0 << "数据超出范围：有效范围是 00–FF";
    // Eight digits give 0xFFFFFFFF, which is above the range of a signed 32-bit int. It must still
    // be reported as out of range.
    QTest::newRow("FFFFFFFF") << "FFFFFFFF" << none << 0 << "数据超出范围：有效范围是 00–FF";
  }

  void enterReportsEachInvalidCharacter() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(int, boxes);
    QFETCH(QString, problem);
    // The capture is built before the window, so it is destroyed after it. Any box raised while
    // the window is torn down is still collected.
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    QLineEdit* edit = t.window->Ribbon().SlaveEdit();
    // The edit starts with "01". Focusing it and selecting everything lets the single Backspace
    // below clear it, so only the row's text is in the edit.
    edit->setFocus();
    edit->selectAll();
    // Typing stores at every keystroke without a box, and says beside the
    // edit what is wrong with the text.
    QTest::keyClick(edit, Qt::Key_Backspace);
    // keyClicks sends one key per character, so the per-keystroke check runs on every partial
    // text, for example "x", then "x-", then "x-y".
    QTest::keyClicks(edit, text);
    // The same value is checked again after Return. Typing alone must already store the address,
    // and Return must not change it.
    QCOMPARE(t.window->TreeView().slave_address, value);
    QVERIFY(messages.shown.empty());
    const QString shown = t.window->Ribbon().SlaveIdProblem();
    // Only the start of the note is fixed, so startsWith is used. Rows with an empty problem
    // require the note itself to be empty.
    QVERIFY2(problem.isEmpty() ? shown.isEmpty() : shown.startsWith(problem), qPrintable(shown));

    // Return is what turns the problems into message boxes. Typing raised none, as checked above.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(t.window->TreeView().slave_address, value);
    // Every box, whatever its text, must use the "提示" caption and the information icon.
    for (const auto& box : messages.shown) {
      QCOMPARE(box.caption, QStringLiteral("提示"));
      QCOMPARE(box.icon, qelmor::gui::MessageIcon::kInformation);
    }
    QCOMPARE(messages.Count(QStringLiteral("数据非法")), boxes);
    // An empty or too large address has no character to blame: its problem is the box.
    const int problem_boxes = boxes == 0 && !problem.isEmpty() ? 1 : 0;
    QCOMPARE(static_cast<int>(messages.shown.size()), boxes + problem_boxes);
    if (problem_boxes > 0) QCOMPARE(messages.shown.front().text, shown);
  }

  // A simulated line answers only at address 0x05. The search must probe 00 to 05 in order and
  // stop there. It must report the find in one box, write "05" into the edit and restore the
  // ribbon.
  void searchFindsTheDeviceAt05() {
    qelmor::sim::SimulatedLine line;
    line.AddCharacterDevice(0x05);
    QVERIFY(line.Start());
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    // This lowers the first wait from its default of 200 ms to 100 ms before the port opens. Each
    // of the five missed probes (00–04) then times out sooner.
    window.session.port().first_wait_ms = 100;
    window.AddPermanentPort(shell_test::SimulatedName(line));
    window.OnPortToggle();
    // Opening completes asynchronously, so the test polls until PortOpening clears before checking
    // that the port is open.
    QTRY_VERIFY(!window.PortOpening());
    QVERIFY(window.session.port().opened);
    // Bytes sent while opening are dropped here. The final comparison of sent bytes then holds
    // only the probes.
    line.ClearReceived();

    // The height is recorded now so that, after the progress bar appears and again after it hides,
    // the ribbon can be shown not to have grown.
    const int ribbon_height = window.Ribbon().height();
    window.Ribbon().Button(id::kSearchAddress)->click();
    QVERIFY(window.SearchTimer().isActive());
    // The search is driven by a timer that fires every 150 ms.
    QCOMPARE(window.SearchTimer().interval(), 150);
    // The button now cancels; the bar under it follows the probes.
    QCOMPARE(window.Ribbon().Button(id::kSearchAddress)->text(),
             QStringLiteral("取消搜索/Cancel search"));
    QProgressBar* progress = window.Ribbon().SearchProgress();
    QVERIFY(progress->isVisible());
    // The bar's text counts probes against FF in hex. The test waits up to 15 s for "03/FF", and
    // the bar's value then reads 3.
    QTRY_COMPARE_WITH_TIMEOUT(progress->format(), QStringLiteral("搜索/Search 03/FF"), 15000);
    QCOMPARE(progress->value(), 3);
    // Readable, and shown without moving the ribbon.
    QVERIFY2(progress->width() > progress->fontMetrics().horizontalAdvance(progress->format()),
             qPrintable(QString::number(progress->width())));
    QCOMPARE(window.Ribbon().height(), ribbon_height);
    // The search ends with the found-address box, so the test waits for the first captured
    // message.
    QTRY_VERIFY_WITH_TIMEOUT(!messages.shown.empty(), 15000);

    QVERIFY(!window.SearchTimer().isActive());
    QVERIFY(window.Search().idle());
    QVERIFY(!progress->isVisible());
    QCOMPARE(window.Ribbon().Button(id::kSearchAddress)->text(),
             QStringLiteral("搜索/Search address"));
    // The found address is written back as two upper-case hex digits and stored in the tree as 5.
    QCOMPARE(window.Ribbon().SlaveEdit()->text(), QStringLiteral("05"));
    QCOMPARE(window.TreeView().slave_address, 5);
    QCOMPARE(messages.shown.size(), std::size_t{1});
    QVERIFY2(messages.shown.front().text.startsWith(QStringLiteral("!057017")),
             qPrintable(messages.shown.front().text));
    QCOMPARE(messages.shown.front().caption, QStringLiteral("提示/Hint"));
    QCOMPARE(messages.shown.front().informative, QStringLiteral("找到的地址/Address found: 05"));
    QCOMPARE(window.Ribbon().height(), ribbon_height);
    // received() holds what the window sent. Each probe is "$", two hex digits, "M" and a carriage
    // return. The expected bytes stop at $05M, so nothing is probed past the device.
    const std::vector<uint8_t> sent = line.received();
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(sent.data()), static_cast<int>(sent.size())),
             QByteArray("$00M\r$01M\r$02M\r$03M\r$04M\r$05M\r"));
  }

  // The loop runs the same search twice, cancelling by the ribbon button on the first pass and by
  // Escape on the second. This line has no device, so only cancellation can end the search.
  void searchIsCancelledByTheButtonOrEsc() {
    qelmor::sim::SimulatedLine line;  // no device: every probe misses
    QVERIFY(line.Start());
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    shell_test::OpenPortOn(window, line, 100);
    for (const bool by_key : {false, true}) {
      // Boxes from the previous pass are dropped, so each pass checks only its own cancel box.
      messages.shown.clear();
      window.Ribbon().Button(id::kSearchAddress)->click();
      // The test waits until the search's counter reaches 2, so cancellation happens mid-search
      // rather than before the first probe.
      QTRY_VERIFY_WITH_TIMEOUT(window.Search().counter() >= 2, 5000);
      if (by_key) {
        QTest::keyClick(&window, Qt::Key_Escape);
      } else {
        window.Ribbon().Button(id::kSearchAddress)->click();
      }
      // These checks are not retried. Cancelling must stop the timer, hide the bar and post its
      // box before the click or key returns.
      QVERIFY(window.Search().idle());
      QVERIFY(!window.SearchTimer().isActive());
      QVERIFY(!window.Ribbon().SearchProgress()->isVisible());
      QCOMPARE(messages.shown.size(), std::size_t{1});
      QCOMPARE(messages.shown.front().text, QStringLiteral("搜索已取消/Search cancelled"));
      QCOMPARE(messages.shown.front().caption, QStringLiteral("提示/Hint"));
      // The probe that was on the line is the last one.
      QTest::qWait(400);
      line.ClearReceived();
      QTest::qWait(400);
      QCOMPARE(line.received_count(), std::size_t{0});
      // A cancelled search leaves the edit at its starting "01".
      QCOMPARE(window.Ribbon().SlaveEdit()->text(), QStringLiteral("01"));
    }
  }

  // With a 500 ms wait per probe, destroying the window in the middle of a probe must take under
  // 300 ms. It must show no box, and it must free the port for another opener.
  void quittingDuringASearchReturnsAtOnce() {
    qelmor::sim::SimulatedLine line;
    QVERIFY(line.Start());
    shell_test::Messages messages;
    // The window is held in a unique_ptr so that reset() can destroy it at a chosen moment, and
    // the time that takes can be measured.
    auto t = std::make_unique<shell_test::WindowUnderTest>();
    MainWindow& window = *t->window;
    shell_test::OpenPortOn(window, line, 500);
    window.OnCommand(id::kSearchAddress);
    // One probe is five bytes, so at least five received means the first probe is on the line and
    // its wait has begun.
    QTRY_VERIFY_WITH_TIMEOUT(line.received_count() >= 5, 5000);
    QElapsedTimer clock;
    clock.start();
    // reset() runs the window's destructor. The 300 ms limit below is under the 500 ms wait, so
    // destruction cannot have waited for the probe to time out.
    t.reset();
    const qint64 ms = clock.elapsed();
    qInfo("window closed %lld ms into a probe's 500 ms wait", static_cast<long long>(ms));
    QVERIFY2(ms < 300, qPrintable(QString::number(ms)));
    QVERIFY(messages.shown.empty());
    // The port was released: it opens again at once.
    qelmor::SerialPort again;
    const std::u16string name = shell_test::SimulatedName(line).toStdU16String();
    again.ports.AddScannedPort(name);
    QVERIFY(again.Open(name, qelmor::EightNoneOne(115200)));
  }

  // With no port open, the search command must not start the timer. It must instead raise exactly
  // one box saying the port is not open.
  void searchWithThePortClosedSaysSo() {
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    t.window->OnCommand(id::kSearchAddress);
    QVERIFY(!t.window->SearchTimer().isActive());
    QCOMPARE(messages.shown.size(), std::size_t{1});
    QCOMPARE(messages.shown.front().text, QStringLiteral("串口没有打开/Serial port not open"));
    QCOMPARE(messages.shown.front().caption, QStringLiteral("提示/Hint"));
  }
};

// The class is declared in this .cpp with Q_OBJECT, so the moc output for this file is included
// after the class to supply its meta-object code.
QELMOR_SHELL_TEST_MAIN(SlaveSearchTest)
#include "slave_search_test.moc"
