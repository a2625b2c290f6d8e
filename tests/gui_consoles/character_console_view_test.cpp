// SPDX-License-Identifier: GPL-3.0-or-later
// The character console's form, bound to a port on a simulated line.

#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QtTest>

#include "console_bench.h"
#include "gui/consoles/character_console_view.h"
#include "gui/consoles/control_ids.h"
#include "gui/consoles/form_controls.h"
#include "send_and_wait.h"

using qelmor::testing::ConsoleBench;
using qelmor::testing::Control;
namespace character_control = qelmor::gui::character_control;
using qelmor::gui::CharacterConsoleView;

namespace {

const QString kPortNotOpen = QStringLiteral("串口没有打开/Serial port not open");
const QString kTransmissionFailed = QStringLiteral("发送失败/Transmission failed");
const QString kPeriodTooShort = QStringLiteral("输入不小于200/Input at least 200");
const QString kIllegal = QStringLiteral(
    "发送的命令里有非法字符/\r\n There are illegal characters in the command you're sending");
const QString kStamp = QStringLiteral(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )");

// Each helper finds one control of the form by its id through Control.
QLineEdit* CommandEdit(CharacterConsoleView& v) {
  return Control<QLineEdit>(v, character_control::kCommandEdit);
}
QLineEdit* ResponseEdit(CharacterConsoleView& v) {
  return Control<QLineEdit>(v, character_control::kResponseEdit);
}
QPlainTextEdit* RecordEdit(CharacterConsoleView& v) {
  return Control<QPlainTextEdit>(v, character_control::kRecordEdit);
}
QPushButton* Button(CharacterConsoleView& v, int id) {
  return Control<QPushButton>(v, id);
}
QLineEdit* PeriodEdit(CharacterConsoleView& v) {
  return Control<QLineEdit>(v, character_control::kPeriodEdit);
}

// Counts newline characters, so only lines that have ended are counted.
int RecordLines(CharacterConsoleView& v) {
  return static_cast<int>(RecordEdit(v)->toPlainText().count(QLatin1Char('\n')));
}

}  // namespace

// Each private slot is a separate test with its own bench, line and view.
class My01ViewTest : public QObject {
  Q_OBJECT

 private slots:
  void initialUpdateSetsUpTheForm() {
    ConsoleBench bench;
    CharacterConsoleView view(bench.session);
    struct Expected {
      int id;
      QString text;
    };
    for (const Expected& e :
         {Expected{character_control::kCommandLabel, QStringLiteral("发送的数据/Command")},
          Expected{character_control::kResponseLabel, QStringLiteral("接收的数据/Response")},
          Expected{character_control::kRecordLabel, QStringLiteral("接收的数据记录/Data record")},
          Expected{character_control::kUnitLabel, QStringLiteral("mS")}}) {
      QCOMPARE(Control<QLabel>(view, e.id)->text(), e.text);
    }
    QCOMPARE(Button(view, character_control::kSendButton)->text(), QStringLiteral("发送/Send"));
    QCOMPARE(Button(view, character_control::kClearButton)->text(), QStringLiteral("清除/Clear"));
    QCOMPARE(Button(view, character_control::kContinueButton)->text(),
             QStringLiteral("循环/Continue"));
    QCOMPARE(Button(view, character_control::kStopButton)->text(), QStringLiteral("停止/Stop"));
    QCOMPARE(Control<QGroupBox>(view, character_control::kPeriodGroup)->title(),
             QStringLiteral("时间间隔/Period:"));
    // The period starts at 1000.
    QCOMPARE(PeriodEdit(view)->text(), QStringLiteral("1000"));
    QVERIFY(CommandEdit(view)->text().isEmpty());
    QVERIFY(RecordEdit(view)->toPlainText().isEmpty());
    QCOMPARE(CommandEdit(view)->accessibleName(), QStringLiteral("发送的数据/Command"));
    QCOMPARE(RecordEdit(view)->accessibleName(), QStringLiteral("接收的数据记录/Data record"));
    // Shown with room, the form keeps the template's positions.
    view.resize(1000, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_COMPARE(CommandEdit(view)->pos(), QPoint(30, 60));
    QCOMPARE(Button(view, character_control::kStopButton)->pos(), QPoint(175, 277));
    QCOMPARE(Control<QGroupBox>(view, character_control::kPeriodGroup)->geometry(),
             QRect(310, 220, 105, 89));
    QCOMPARE(RecordEdit(view)->pos(), QPoint(30, 369));
    // Digits only.
    QTest::keyClicks(PeriodEdit(view), QStringLiteral("5x-"));
    QCOMPARE(PeriodEdit(view)->text(), QStringLiteral("10005"));
  }

  void sendShowsTheReplyAndRecordsNewestFirst() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open());
    CharacterConsoleView view(bench.session);
    view.show();
    view.ShowCommand(u"$01M");
    QCOMPARE(CommandEdit(view)->text(), QStringLiteral("$01M"));
    // Space on the focused button triggers it like a click.
    Button(view, character_control::kSendButton)->setFocus();
    QTest::keyClick(Button(view, character_control::kSendButton), Qt::Key_Space);
    // The response edit shows the reply with its trailing carriage return.
    QTRY_COMPARE(ResponseEdit(view)->text(), QStringLiteral("!017017\r"));

    CommandEdit(view)->setText(QStringLiteral("#01"));
    QVERIFY(SendAndWait(Button(view, character_control::kSendButton)));
    // Newest first: the "#01" line is on top. Each line starts with the date-time stamp. The
    // analog reading may carry more after +01.234, and no carriage return appears before a record
    // line's newline.
    const QRegularExpression record(
        QStringLiteral("^%1发送/Send：#01 回复/Reply：>\\+01\\.234[^\\n]*\\n"
                       "%1发送/Send：\\$01M 回复/Reply：!017017\\n$")
            .arg(kStamp));
    QVERIFY2(record.match(RecordEdit(view)->toPlainText()).hasMatch(),
             qPrintable(RecordEdit(view)->toPlainText()));
    QVERIFY(bench.messages.empty());

    // Silence leaves the response and the record alone.
    CommandEdit(view)->setText(QStringLiteral("$02M"));
    QVERIFY(SendAndWait(Button(view, character_control::kSendButton)));
    QVERIFY(ResponseEdit(view)->text().startsWith(QStringLiteral(">+01.234")));
    QCOMPARE(RecordLines(view), 2);

    // ShowCommand replaces the command and empties the response only.
    view.ShowCommand(u"$012");
    QCOMPARE(CommandEdit(view)->text(), QStringLiteral("$012"));
    QVERIFY(ResponseEdit(view)->text().isEmpty());
    QCOMPARE(RecordLines(view), 2);

    // Clear empties the record only.
    ResponseEdit(view)->setText(QStringLiteral("kept"));
    Button(view, character_control::kClearButton)->click();
    QVERIFY(RecordEdit(view)->toPlainText().isEmpty());
    QCOMPARE(CommandEdit(view)->text(), QStringLiteral("$012"));
    QCOMPARE(ResponseEdit(view)->text(), QStringLiteral("kept"));
  }

  // A silent exchange keeps the last reply but marks it stale in four ways: the mark, the visible
  // "no_reply" label, a changed text colour and an accessible description. Each of these must
  // clear again.
  void aCommandWithoutReplyMarksTheReplyShownAsTheLastThatCame() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open());
    CharacterConsoleView view(bench.session);
    view.show();
    QLineEdit* response = ResponseEdit(view);
    const qelmor::gui::StaleReplyMark& mark = view.Binding().StaleReply();
    auto* note = view.findChild<QLabel*>(QStringLiteral("no_reply"));
    QVERIFY(note);
    const QColor normal = response->palette().color(QPalette::Text);

    CommandEdit(view)->setText(QStringLiteral("$01M"));
    QVERIFY(SendAndWait(Button(view, character_control::kSendButton)));
    QCOMPARE(response->text(), QStringLiteral("!017017\r"));
    QVERIFY(!mark.stale());
    QVERIFY(!note->isVisible());

    // Nobody at 02: the reply of $01M stays, greyed, with "无回复/No reply" by it.
    CommandEdit(view)->setText(QStringLiteral("$02M"));
    QVERIFY(SendAndWait(Button(view, character_control::kSendButton)));
    QCOMPARE(response->text(), QStringLiteral("!017017\r"));
    QVERIFY(mark.stale());
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("无回复/No reply"));
    QVERIFY(!response->accessibleDescription().isEmpty());
    QVERIFY(response->palette().color(QPalette::Text) != normal);
    // Beside the response's caption, not over the edit.
    QVERIFY(note->geometry().left() >
            Control<QLabel>(view, character_control::kResponseLabel)->geometry().right());
    QVERIFY(!note->geometry().intersects(response->geometry()));

    // The next reply clears the mark.
    CommandEdit(view)->setText(QStringLiteral("$01M"));
    QVERIFY(SendAndWait(Button(view, character_control::kSendButton)));
    QVERIFY(!mark.stale());
    QVERIFY(!note->isVisible());
    QCOMPARE(response->palette().color(QPalette::Text), normal);
    QVERIFY(response->accessibleDescription().isEmpty());

    // So does a library command, which empties the response.
    CommandEdit(view)->setText(QStringLiteral("$02M"));
    QVERIFY(SendAndWait(Button(view, character_control::kSendButton)));
    QVERIFY(mark.stale());
    view.ShowCommand(u"$01M");
    QVERIFY(!mark.stale());
    QVERIFY(!note->isVisible());
  }

  // Both the main Return key and keypad Enter send. WaitUntilSent waits for an exchange already
  // started by the key rather than clicking the button itself.
  void enterInTheCommandEditSends() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open());
    CharacterConsoleView view(bench.session);
    view.show();
    CommandEdit(view)->setFocus();
    QTest::keyClicks(CommandEdit(view), QStringLiteral("$01M"));
    QTest::keyClick(CommandEdit(view), Qt::Key_Return);
    QVERIFY(WaitUntilSent(Button(view, character_control::kSendButton)));
    QCOMPARE(ResponseEdit(view)->text(), QStringLiteral("!017017\r"));
    QTest::keyClick(CommandEdit(view), Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(WaitUntilSent(Button(view, character_control::kSendButton)));
    QCOMPARE(RecordLines(view), 2);
    // The command stays in the edit after sending.
    QCOMPARE(CommandEdit(view)->text(), QStringLiteral("$01M"));
  }

  // Text the user types into the record is lost at the next write, and writes then go back to
  // adding one line each: 2 lines, then 3.
  void whatTheUserTypedIntoTheRecordIsOverwritten() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open());
    CharacterConsoleView view(bench.session);
    view.ShowCommand(u"$01M");
    QVERIFY(SendAndWait(Button(view, character_control::kSendButton)));
    RecordEdit(view)->moveCursor(QTextCursor::End);
    RecordEdit(view)->insertPlainText(QStringLiteral("typed by the user"));
    QVERIFY(SendAndWait(Button(view, character_control::kSendButton)));
    const QString text = RecordEdit(view)->toPlainText();
    QVERIFY2(!text.contains(QStringLiteral("typed")), qPrintable(text));
    QCOMPARE(RecordLines(view), 2);
    // Back to inserting line by line.
    QVERIFY(SendAndWait(Button(view, character_control::kSendButton)));
    QCOMPARE(RecordLines(view), 3);
  }

  // With no open port, Send and Continue each give "port not open", so two messages. Continue
  // starts no loop, leaving the period editable.
  void failuresShowTheirMessages() {
    ConsoleBench bench;
    CharacterConsoleView view(bench.session);
    view.ShowCommand(u"$01M");
    QVERIFY(SendAndWait(Button(view, character_control::kSendButton)));
    Button(view, character_control::kContinueButton)->click();
    QCOMPARE(bench.Texts(), (std::vector<QString>{kPortNotOpen, kPortNotOpen}));
    QVERIFY(PeriodEdit(view)->isEnabled());

    bench.messages.clear();
    QVERIFY(bench.Open());
    // The parentheses count as illegal characters. The message comes as a hint and nothing is
    // recorded.
    view.ShowCommand(u"$01(M)");
    QVERIFY(SendAndWait(Button(view, character_control::kSendButton)));
    QCOMPARE(bench.Texts(), std::vector<QString>{kIllegal});
    QVERIFY(bench.AllHints());
    QVERIFY(RecordEdit(view)->toPlainText().isEmpty());
  }

  void periodBounds() {
    ConsoleBench bench;
    QVERIFY(bench.Open());
    CharacterConsoleView view(bench.session);
    // 199 is below the 200 minimum, and an empty period is refused the same way.
    for (const QString& period : {QStringLiteral("199"), QString()}) {
      PeriodEdit(view)->setText(period);
      Button(view, character_control::kContinueButton)->click();
      QVERIFY(PeriodEdit(view)->isEnabled());
    }
    QCOMPARE(bench.Texts(), (std::vector<QString>{kPeriodTooShort, kPeriodTooShort}));

    // A period that is no usable number says what is wrong; none wraps.
    bench.messages.clear();
    // Both numbers exceed 2147483647, the largest int. Each gets the too-large message rather than
    // wrapping to a small or negative period.
    for (const QString& period : {QStringLiteral("99999999999"), QStringLiteral("2147483648")}) {
      PeriodEdit(view)->setText(period);
      Button(view, character_control::kContinueButton)->click();
      QVERIFY(PeriodEdit(view)->isEnabled());
    }
    const QString too_large = QStringLiteral(
        "时间间隔太大，最大2147483647/The period is too large (at most 2147483647 ms)");
    QCOMPARE(bench.Texts(), (std::vector<QString>{too_large, too_large}));
    PeriodEdit(view)->setText(QStringLiteral("70000"));
    Button(view, character_control::kContinueButton)->click();
    QVERIFY(!PeriodEdit(view)->isEnabled());
    QCOMPARE(PeriodEdit(view)->text(), QStringLiteral("70000"));
    // The two messages are still the earlier too-large ones, so 70000 raised none. At that period
    // no tick comes during the test.
    QCOMPARE(bench.messages.size(), 2u);
    Button(view, character_control::kStopButton)->click();

    bench.messages.clear();
    // 200 is the smallest period accepted. A second Continue while running and a second Stop while
    // stopped change nothing and say nothing.
    PeriodEdit(view)->setText(QStringLiteral("200"));
    Button(view, character_control::kContinueButton)->click();
    QVERIFY(!PeriodEdit(view)->isEnabled());
    Button(view, character_control::kContinueButton)->click();
    Button(view, character_control::kStopButton)->click();
    QVERIFY(PeriodEdit(view)->isEnabled());
    Button(view, character_control::kStopButton)->click();
    QVERIFY(PeriodEdit(view)->isEnabled());
    QVERIFY(bench.messages.empty());
  }

  // The loop runs on a timer, not on visibility, so a hidden view still records.
  void loopSendsWhileTheViewIsHidden() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open());
    CharacterConsoleView view(bench.session);
    view.show();
    view.hide();
    view.ShowCommand(u"$01M");
    PeriodEdit(view)->setText(QStringLiteral("200"));
    Button(view, character_control::kContinueButton)->click();
    // No exchange at once: the first comes with the first tick.
    QCOMPARE(RecordLines(view), 0);
    QTRY_VERIFY_WITH_TIMEOUT(RecordLines(view) >= 3, 10000);
    Button(view, character_control::kStopButton)->click();
    QVERIFY(bench.messages.empty());
  }

  // After the hang-up the loop stops by itself, which re-enables the period. Waiting 600 ms more
  // (three periods) shows that only one failure message is ever raised.
  void loopStopsOnceWhenTheDeviceVanishes() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open());
    CharacterConsoleView view(bench.session);
    view.ShowCommand(u"$01M");
    PeriodEdit(view)->setText(QStringLiteral("200"));
    Button(view, character_control::kContinueButton)->click();
    QTRY_VERIFY_WITH_TIMEOUT(RecordLines(view) >= 1, 10000);
    bench.line.HangUp();
    QTRY_VERIFY_WITH_TIMEOUT(PeriodEdit(view)->isEnabled(), 10000);
    QTest::qWait(600);
    QCOMPARE(bench.Texts(), std::vector<QString>{kTransmissionFailed});
    QVERIFY(bench.AllHints());
  }

  // received_count is taken right after Close, so an unchanged count proves no further command
  // reached the line.
  void loopStopsOnceWhenThePortCloses() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open());
    CharacterConsoleView view(bench.session);
    view.ShowCommand(u"$01M");
    PeriodEdit(view)->setText(QStringLiteral("200"));
    Button(view, character_control::kContinueButton)->click();
    QTRY_VERIFY_WITH_TIMEOUT(RecordLines(view) >= 1, 10000);
    bench.port.Close();
    const auto sent = bench.line.received_count();
    QTRY_VERIFY_WITH_TIMEOUT(PeriodEdit(view)->isEnabled(), 10000);
    QTest::qWait(600);
    QCOMPARE(bench.Texts(), std::vector<QString>{kPortNotOpen});
    QCOMPARE(bench.line.received_count(), sent);
  }

  // With Open(600) an exchange lasts long enough to watch the window while it waits. The click
  // must return within 300 ms and the button must show its busy text.
  void theWindowStaysLiveDuringAnExchange() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open(600));
    CharacterConsoleView view(bench.session);
    view.ShowCommand(u"$01M");
    QElapsedTimer clock;
    clock.start();
    Button(view, character_control::kSendButton)->click();
    QVERIFY2(clock.elapsed() < 300, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(Button(view, character_control::kSendButton)->text(), qelmor::gui::SendBusyText());
    // The window's own events go on while the exchange waits.
    bool fired = false;
    // A zero-time timer firing within 300 ms proves the event loop runs during the exchange.
    QTimer::singleShot(0, [&fired] { fired = true; });
    QTRY_VERIFY_WITH_TIMEOUT(fired, 300);
    QVERIFY(RecordLines(view) == 0);
    // Send while busy does nothing.
    Button(view, character_control::kSendButton)->click();
    QTRY_COMPARE_WITH_TIMEOUT(Button(view, character_control::kSendButton)->text(),
                              QStringLiteral("发送/Send"), 10000);
    QCOMPARE(RecordLines(view), 1);
    QTest::qWait(200);
    // Five bytes is one "$01M" plus its carriage return, so the click made while busy sent
    // nothing.
    QCOMPARE(bench.line.received_count(), std::size_t{5});
    QVERIFY(bench.messages.empty());
  }

  void pollCountComesBeforeTheRecordLine() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open());
    bench.port.show_poll_count = true;
    CharacterConsoleView view(bench.session);
    view.ShowCommand(u"$01M");
    std::vector<std::pair<QString, int>> shown;  // text, record lines at the time
    // Captures each message with the record's line count at that moment. Zero lines when the count
    // "1" appears shows the poll count is raised before the record line is written.
    qelmor::gui::SetMessageInterceptor([&](const qelmor::gui::Message& m) {
      shown.emplace_back(m.text + QLatin1Char('|') + m.caption, RecordLines(view));
    });
    QVERIFY(SendAndWait(Button(view, character_control::kSendButton)));
    // Resetting the interceptor keeps it from seeing messages after this test.
    qelmor::gui::SetMessageInterceptor({});
    QCOMPARE(shown.size(), std::size_t{1});
    QCOMPARE(shown.front().first, QStringLiteral("1|提示"));
    QCOMPARE(shown.front().second, 0);
    QCOMPARE(RecordLines(view), 1);
  }

  void stopTakesEffectAtOnce() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open(500));
    CharacterConsoleView view(bench.session);
    view.ShowCommand(u"$01M");
    PeriodEdit(view)->setText(QStringLiteral("200"));
    Button(view, character_control::kContinueButton)->click();
    // Five bytes on the line mean the first command has gone out and its exchange is waiting.
    QTRY_VERIFY_WITH_TIMEOUT(bench.line.received_count() >= 5, 5000);
    QTest::qWait(250);  // a tick comes and is held meanwhile
    // Stop re-enables the period at once. The exchange already on the line still finishes and is
    // recorded, but the tick held during it is dropped, so the count stays at 5 bytes.
    Button(view, character_control::kStopButton)->click();
    QVERIFY(PeriodEdit(view)->isEnabled());
    // The exchange on the line is still shown; the held tick never runs.
    QTRY_COMPARE_WITH_TIMEOUT(RecordLines(view), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Button(view, character_control::kSendButton)->text(),
                              QStringLiteral("发送/Send"), 10000);
    QTest::qWait(700);
    QCOMPARE(bench.line.received_count(), std::size_t{5});
    QCOMPARE(RecordLines(view), 1);
    QVERIFY(bench.messages.empty());
  }

  void closingCancelsTheExchangeAtOnce() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open(3000));
    CharacterConsoleView view(bench.session);
    view.ShowCommand(u"$01M");
    ResponseEdit(view)->setText(QStringLiteral("old"));
    Button(view, character_control::kSendButton)->click();
    // The command's five bytes reached the line, so Close lands in the middle of the 3000 ms wait.
    QVERIFY(bench.line.WaitForReceived(5, std::chrono::seconds(5)));
    QElapsedTimer clock;
    clock.start();
    bench.port.Close();
    const qint64 ms = clock.elapsed();
    qInfo("Close took %lld ms of a 3000 ms wait", static_cast<long long>(ms));
    QVERIFY2(ms < 500, qPrintable(QString::number(ms)));
    // Cancelled: nothing recorded, shown or said.
    QTRY_COMPARE_WITH_TIMEOUT(Button(view, character_control::kSendButton)->text(),
                              QStringLiteral("发送/Send"), 2000);
    QCOMPARE(RecordLines(view), 0);
    // A cancelled exchange keeps the old response and adds no record line or message. The next
    // Send then reports the closed port.
    QCOMPARE(ResponseEdit(view)->text(), QStringLiteral("old"));
    QVERIFY(bench.messages.empty());
    QVERIFY(SendAndWait(Button(view, character_control::kSendButton)));
    QCOMPARE(bench.Texts(), std::vector<QString>{kPortNotOpen});
  }

  void ticksCoalesceWhileAnExchangeRuns() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open(600));
    CharacterConsoleView view(bench.session);
    view.ShowCommand(u"$01M");
    PeriodEdit(view)->setText(QStringLiteral("200"));
    Button(view, character_control::kContinueButton)->click();
    // Ticks every 200 ms, exchanges of about 620 ms: the exchanges go back to
    // back, each held tick running as the previous one ends; the others drop.
    QTest::qWait(2200);
    Button(view, character_control::kStopButton)->click();
    QTRY_COMPARE_WITH_TIMEOUT(Button(view, character_control::kSendButton)->text(),
                              QStringLiteral("发送/Send"), 10000);
    // Each exchange writes five bytes, so bytes over five counts the exchanges.
    const int exchanges = static_cast<int>(bench.line.received_count() / 5);
    qInfo("%d exchanges in 2.2 s of 200 ms ticks", exchanges);
    QVERIFY2(exchanges >= 2 && exchanges <= 4, qPrintable(QString::number(exchanges)));
    QCOMPARE(RecordLines(view), exchanges);
    // No byte arrives in the 800 ms after Stop, so no held tick runs late.
    QTest::qWait(800);
    QCOMPARE(static_cast<int>(bench.line.received_count() / 5), exchanges);
  }

  void editsFollowTheViewSize() {
    ConsoleBench bench;
    CharacterConsoleView view(bench.session);
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // At 300 wide the edits keep a width of 355, wider than the view, and the form scrolls.
    QTRY_COMPARE(CommandEdit(view)->size(), QSize(355, 25));
    QCOMPARE(ResponseEdit(view)->size(), QSize(355, 25));
    // Too short for the template: the rows close up and the record keeps its
    // lines, the form scrolling only for what is left.
    const int ten_lines = qelmor::gui::RecordHeightFor(RecordEdit(view), qelmor::gui::kRecordLines);
    QCOMPARE(RecordEdit(view)->size(), QSize(355, ten_lines));
    QVERIFY(RecordEdit(view)->y() < 369);
    QVERIFY(Button(view, character_control::kStopButton)->geometry().bottom() <
            RecordEdit(view)->y());
    QVERIFY(Control<QGroupBox>(view, character_control::kPeriodGroup)->geometry().bottom() <
            RecordEdit(view)->y());

    view.resize(1000, 800);
    auto* viewport = view.findChild<QScrollArea*>()->viewport();
    QTRY_COMPARE(viewport->size(), QSize(1000, 800));
    // 940 is the viewport's 1000 less a 30-pixel margin each side, matching the record's x of 30.
    QTRY_COMPARE(CommandEdit(view)->size(), QSize(940, 25));
    QCOMPARE(ResponseEdit(view)->size(), QSize(940, 25));
    // The record fills down to 790, its top at 369 plus 421, leaving 10 pixels of the 800-pixel
    // viewport below it.
    QCOMPARE(RecordEdit(view)->size(), QSize(940, 421));
    QCOMPARE(RecordEdit(view)->pos(), QPoint(30, 369));
  }
};

// QTEST_MAIN supplies main and runs each private slot. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(My01ViewTest)
#include "character_console_view_test.moc"
