// SPDX-License-Identifier: GPL-3.0-or-later
// The Modbus console's form, bound to a port on a simulated line.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <tuple>

#include "console_bench.h"
#include "gui/consoles/control_ids.h"
#include "gui/consoles/form_controls.h"
#include "gui/consoles/modbus_console_view.h"
#include "send_and_wait.h"

using qelmor::testing::ConsoleBench;
using qelmor::testing::Control;
namespace modbus_control = qelmor::gui::modbus_control;
using qelmor::gui::ModbusConsoleView;

namespace {

// Expected message texts, compared with what ConsoleBench captured in place of real message boxes;
// the mixed Chinese/English strings must match byte for byte.
const QString kTransmissionFailed = QStringLiteral("发送失败/Transmission failed");
const QString kPeriodTooShort = QStringLiteral("输入不小于300/Input at least 300");
const QString kIllegal = QStringLiteral(
    "发送的命令里有非法字符/\r\nThere are illegal characters in the command you're sending");
const QString kErrorSending = QStringLiteral("发送数据错误/Error sending data");
// The frame that ShowRequest(1, 3, 0, 2) builds: slave 1, function 3, start 0, quantity 2, then
// the two CRC bytes, each byte as two hex digits and a trailing space.
const QString kRequest = QStringLiteral("01 03 00 00 00 02 c4 0b ");

// Each lookup goes through Control, which finds the child whose object name is the id as a decimal
// string; the tests dereference the result without a null check.
QPlainTextEdit* CommandEdit(ModbusConsoleView& v) {
  return Control<QPlainTextEdit>(v, modbus_control::kCommandEdit);
}
QPlainTextEdit* ResponseEdit(ModbusConsoleView& v) {
  return Control<QPlainTextEdit>(v, modbus_control::kResponseEdit);
}
QPlainTextEdit* RecordEdit(ModbusConsoleView& v) {
  return Control<QPlainTextEdit>(v, modbus_control::kRecordEdit);
}
QPushButton* Button(ModbusConsoleView& v, int id) {
  return Control<QPushButton>(v, id);
}
QLineEdit* PeriodEdit(ModbusConsoleView& v) {
  return Control<QLineEdit>(v, modbus_control::kPeriodEdit);
}
QComboBox* FormatList(ModbusConsoleView& v) {
  return Control<QComboBox>(v, modbus_control::kFormatList);
}

// Assumes every record line ends with a newline, so the split leaves an empty last piece that
// removeLast drops; on an empty record the split gives one empty string and the result is an empty
// list.
QStringList RecordLines(ModbusConsoleView& v) {
  QStringList lines = RecordEdit(v)->toPlainText().split(QLatin1Char('\n'));
  lines.removeLast();
  return lines;
}

// The reply part of a record line.
QString ReplyOf(const QString& line) {
  // The marker "回复/Reply：" is nine QChars long (two Chinese characters, the slash, "Reply" and the
  // full-width colon), so adding 9 starts the result right after it.
  return line.mid(line.indexOf(QStringLiteral("回复/Reply：")) + 9);
}

}  // namespace

// Each slot builds its own bench and view, so no state is carried between tests.
class My02ViewTest : public QObject {
  Q_OBJECT

 private slots:
  // Checks the form before any port is opened: nine reply formats with the first selected, a 1000
  // ms period, and the label, group and button captions.
  void initialUpdateSetsUpTheForm() {
    ConsoleBench bench;
    ModbusConsoleView view(bench.session);
    const QStringList formats = {
        QStringLiteral("原始数据/Data"),      QStringLiteral("16进制/HEX"),
        QStringLiteral("10进制/DEC"),         QStringLiteral("浮点数/Floating PT"),
        QStringLiteral("长整数/LONG"),        QStringLiteral("64位长整数/64_LONG"),
        QStringLiteral("无符号长整数/ULONG"), QStringLiteral("整数/INT"),
        QStringLiteral("无符号整数/UINT")};
    QCOMPARE(FormatList(view)->count(), formats.size());
    for (int i = 0; i < formats.size(); ++i) QCOMPARE(FormatList(view)->itemText(i), formats[i]);
    QCOMPARE(FormatList(view)->currentIndex(), 0);
    QCOMPARE(PeriodEdit(view)->text(), QStringLiteral("1000"));
    QCOMPARE(Control<QLabel>(view, modbus_control::kCommandLabel)->text(),
             QStringLiteral("发送的数据/Command"));
    QCOMPARE(Control<QLabel>(view, modbus_control::kRecordLabel)->text(),
             QStringLiteral("接收的数据记录/Data record"));
    QCOMPARE(Control<QLabel>(view, modbus_control::kResponseLabel)->text(),
             QStringLiteral("接收的数据/Response"));
    QCOMPARE(Control<QLabel>(view, modbus_control::kUnitLabel)->text(), QStringLiteral("mS"));
    QCOMPARE(Control<QGroupBox>(view, modbus_control::kPeriodGroup)->title(),
             QStringLiteral("时间间隔/Period:"));
    QCOMPARE(Button(view, modbus_control::kSendButton)->text(), QStringLiteral("发送/Send"));
    QCOMPARE(Button(view, modbus_control::kClearButton)->text(), QStringLiteral("清除/Clear"));
    QCOMPARE(Button(view, modbus_control::kContinueButton)->text(),
             QStringLiteral("循环/Continue"));
    QCOMPARE(Button(view, modbus_control::kStopButton)->text(), QStringLiteral("停止/Stop"));
    QCOMPARE(ResponseEdit(view)->accessibleName(), QStringLiteral("接收的数据/Response"));

    // Index 8 is the last format; 9 is out of range and leaves the combo with no selection (-1),
    // the state later used to leave the response untouched.
    view.SetReplyFormat(8);
    QCOMPARE(FormatList(view)->currentIndex(), 8);
    view.SetReplyFormat(9);
    QCOMPARE(FormatList(view)->currentIndex(), -1);
  }

  // Device 1 answers registers 0 and 1 with 0 and 1, which every decoded case below follows from.
  void requestsAreSentDecodedAndRecorded() {
    ConsoleBench bench;
    bench.line.AddModbusDevice(1);
    QVERIFY(bench.Open());
    ModbusConsoleView view(bench.session);
    view.show();
    view.ShowRequest(1, 3, 0, 2, u"", u"");
    QCOMPARE(CommandEdit(view)->toPlainText(), kRequest);
    QVERIFY(ResponseEdit(view)->toPlainText().isEmpty());

    struct Case {
      int format;
      QString shown;
    };
    // Format 1 shows each register as four hex digits and format 2 as five decimal digits; format
    // 4 joins the two registers into 65536, so the second register (0x0001) is taken as the high
    // word.
    for (const Case& c :
         {Case{1, QStringLiteral("0000 0001 ")}, Case{2, QStringLiteral("00000 00001 ")},
          Case{4, QStringLiteral("65536 ")}}) {
      view.SetReplyFormat(c.format);
      // SendAndWait clicks the button and waits for the exchange to finish.
      QVERIFY(SendAndWait(Button(view, modbus_control::kSendButton)));
      QCOMPARE(ResponseEdit(view)->toPlainText(), c.shown);
      QCOMPARE(ReplyOf(RecordLines(view).first()), c.shown);
    }
    view.SetReplyFormat(0);
    QVERIFY(SendAndWait(Button(view, modbus_control::kSendButton)));
    const QString raw = ResponseEdit(view)->toPlainText();
    QVERIFY2(raw.startsWith(QStringLiteral("01 03 04 00 00 00 01 ")), qPrintable(raw));
    // 27 characters is nine bytes at three characters each: the seven bytes of the prefix plus two
    // CRC bytes.
    QCOMPARE(raw.size(), 27);

    // No selection: the response stays, the record gets the reply as received.
    ResponseEdit(view)->setPlainText(QStringLiteral("kept"));
    // With no format selected the view neither rewrites nor clears the response, yet the record
    // still gets a line.
    view.SetReplyFormat(9);
    QVERIFY(SendAndWait(Button(view, modbus_control::kSendButton)));
    QCOMPARE(ResponseEdit(view)->toPlainText(), QStringLiteral("kept"));
    QCOMPARE(ReplyOf(RecordLines(view).first()), raw);

    // Earlier lines stay as they were written, newest first.
    const QStringList lines = RecordLines(view);
    // Five sends so far: three decoded cases, the raw one and the unselected one; with the newest
    // first, lines[4] is the first hex case.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(ReplyOf(lines[4]), QStringLiteral("0000 0001 "));
    // Every line must start with a date and time, then the sent frame; escape keeps the frame's
    // spaces literal.
    const QRegularExpression line(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} 发送/Send：%1 回复/Reply：)")
            .arg(QRegularExpression::escape(kRequest)));
    for (const QString& l : lines) QVERIFY2(line.match(l).hasMatch(), qPrintable(l));
    QVERIFY(bench.messages.empty());

    // A slave that is not there: an empty reply, still recorded.
    view.ShowRequest(2, 3, 0, 2, u"", u"");
    view.SetReplyFormat(2);
    ResponseEdit(view)->setPlainText(QStringLiteral("old"));
    QVERIFY(SendAndWait(Button(view, modbus_control::kSendButton)));
    QVERIFY(ResponseEdit(view)->toPlainText().isEmpty());
    QCOMPARE(RecordLines(view).size(), 6);
    QVERIFY(RecordLines(view).first().endsWith(QStringLiteral("回复/Reply：")));

    // A function the builder does not know empties the command.
    view.ShowRequest(1, 7, 0, 2, u"", u"");
    QVERIFY(CommandEdit(view)->toPlainText().isEmpty());
    QVERIFY(bench.messages.empty());

    // A request the protocol does not allow is not built, and a hint says which limit.
    for (const auto& [function, quantity, text] :
         {std::tuple{16, 128, QStringLiteral("数量超出范围/Quantity out of range：1–123")},
          std::tuple{3, 0, QStringLiteral("数量超出范围/Quantity out of range：1–125")}}) {
      // A valid frame is shown first, so an empty command afterwards proves the refused request
      // cleared it.
      view.ShowRequest(1, 3, 0, 2, u"", u"");
      view.ShowRequest(1, function, 0, quantity, u"0001", u"16进制");
      QVERIFY(CommandEdit(view)->toPlainText().isEmpty());
      QCOMPARE(bench.Texts().back(), text);
    }
    // Clear empties the record.
    Button(view, modbus_control::kClearButton)->click();
    QVERIFY(RecordEdit(view)->toPlainText().isEmpty());
  }

  // The last reply is kept and decoded again whenever the format changes.
  void anotherFormatDecodesTheReplyShownAgain() {
    ConsoleBench bench;
    bench.line.AddModbusDevice(1);
    QVERIFY(bench.Open());
    ModbusConsoleView view(bench.session);
    view.show();
    view.ShowRequest(1, 3, 0, 2, u"", u"");
    view.SetReplyFormat(1);
    QVERIFY(SendAndWait(Button(view, modbus_control::kSendButton)));
    QCOMPARE(ResponseEdit(view)->toPlainText(), QStringLiteral("0000 0001 "));

    // The label and the text agree at once, without another Send.
    struct Case {
      int format;
      QString shown;
    };
    for (const Case& c :
         {Case{4, QStringLiteral("65536 ")}, Case{2, QStringLiteral("00000 00001 ")},
          Case{1, QStringLiteral("0000 0001 ")}}) {
      // Changing the combo directly, as a user would, must re-decode the stored reply.
      FormatList(view)->setCurrentIndex(c.format);
      QCOMPARE(ResponseEdit(view)->toPlainText(), c.shown);
    }
    FormatList(view)->setCurrentIndex(0);
    QVERIFY(ResponseEdit(view)->toPlainText().startsWith(QStringLiteral("01 03 04 00 00 00 01 ")));
    // Only the Send at the top left a record line; format changes add none.
    QCOMPARE(RecordLines(view).size(), 1);  // nothing sent or recorded again

    // A new request empties the response: no earlier reply comes back.
    view.ShowRequest(1, 3, 0, 2, u"", u"");
    FormatList(view)->setCurrentIndex(4);
    QVERIFY(ResponseEdit(view)->toPlainText().isEmpty());
  }

  // In the command edit, Return sends and Shift+Return only breaks the line.
  void enterSendsAndShiftEnterBreaksTheLine() {
    ConsoleBench bench;
    bench.line.AddModbusDevice(1);
    QVERIFY(bench.Open());
    ModbusConsoleView view(bench.session);
    view.show();
    view.SetReplyFormat(1);
    CommandEdit(view)->setFocus();
    QTest::keyClicks(CommandEdit(view), QStringLiteral("01 03 00 00"));
    // Shift+Return inserts a newline; the empty record two steps on shows nothing was sent.
    QTest::keyClick(CommandEdit(view), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(CommandEdit(view), QStringLiteral("00 02 c4 0b"));
    QCOMPARE(CommandEdit(view)->toPlainText(), QStringLiteral("01 03 00 00\n00 02 c4 0b"));
    QCOMPARE(RecordLines(view).size(), 0);
    QTest::keyClick(CommandEdit(view), Qt::Key_Return);
    // Plain Return triggers the send; WaitUntilSent waits for it without clicking the button.
    QVERIFY(WaitUntilSent(Button(view, modbus_control::kSendButton)));
    // Sent, not broken: the frame over two lines reads as one.
    QCOMPARE(CommandEdit(view)->toPlainText(), QStringLiteral("01 03 00 00\n00 02 c4 0b"));
    QCOMPARE(ResponseEdit(view)->toPlainText(), QStringLiteral("0000 0001 "));
    const QStringList lines = RecordLines(view);
    QCOMPARE(lines.size(), 1);
    // The record shows the two-line frame joined as one space-separated frame.
    QVERIFY2(lines.first().contains(QStringLiteral("发送/Send：01 03 00 00 00 02 c4 0b 回复")),
             qPrintable(lines.first()));
    QVERIFY(bench.messages.empty());
  }

  // An exception from the slave is named instead of decoded, marked in the
  // record and counted in the line statistics, which Clear starts anew.
  void exceptionsAreNamedMarkedAndCounted() {
    ConsoleBench bench;
    bench.line.AddModbusDevice(1);
    QVERIFY(bench.Open());
    ModbusConsoleView view(bench.session);
    view.show();
    // Found by object name, not by a control id.
    auto* statistics = view.findChild<QLabel*>(QStringLiteral("line_statistics"));
    QVERIFY(statistics);
    QVERIFY(statistics->isVisible());
    QCOMPARE(statistics->toolTip(),
             QStringLiteral("交换/Exchanges 0  正常/Good 0  无回复/No reply 0  错误/Bad 0"));
    // The statistics label must sit above the record edit and not overlap the record's label.
    QVERIFY(statistics->geometry().bottom() < RecordEdit(view)->geometry().top());
    QVERIFY(!statistics->geometry().intersects(
        Control<QLabel>(view, modbus_control::kRecordLabel)->geometry()));

    view.SetReplyFormat(1);
    view.ShowRequest(1, 3, 0, 1, u"", u"");
    QVERIFY(SendAndWait(Button(view, modbus_control::kSendButton)));
    // Start address 20000 makes the simulated slave answer with exception 02.
    view.ShowRequest(1, 3, 20000, 1, u"", u"");  // beyond the slave's registers
    QVERIFY(SendAndWait(Button(view, modbus_control::kSendButton)));
    QCOMPARE(ResponseEdit(view)->toPlainText(),
             QStringLiteral("异常/Exception 02：非法数据地址/Illegal data address"));
    QVERIFY2(RecordLines(view).first().endsWith(QStringLiteral("[异常/Exception 02]")),
             qPrintable(RecordLines(view).first()));
    // Two exchanges: the first good and the exception counted as bad; the text goes on with reply
    // times, so only the prefix is compared.
    QVERIFY2(
        statistics->toolTip().startsWith(QStringLiteral(
            "交换/Exchanges 2  正常/Good 1  无回复/No reply 0  错误/Bad 1  回复时间/Reply ms")),
        qPrintable(statistics->toolTip()));
    // Clear resets the counters to zero as well as emptying the record.
    Button(view, modbus_control::kClearButton)->click();
    QCOMPARE(statistics->toolTip(),
             QStringLiteral("交换/Exchanges 0  正常/Good 0  无回复/No reply 0  错误/Bad 0"));
  }

  // No device is added; both frames are refused before anything reaches the line.
  void refusedFramesShowTheirMessages() {
    ConsoleBench bench;
    QVERIFY(bench.Open());
    ModbusConsoleView view(bench.session);
    // "0g" is not a hex digit and gives kIllegal; "01 03 0" ends in a lone digit and gives
    // kErrorSending.
    for (const QString& frame : {QStringLiteral("01 0g "), QStringLiteral("01 03 0")}) {
      CommandEdit(view)->setPlainText(frame);
      QVERIFY(SendAndWait(Button(view, modbus_control::kSendButton)));
    }
    QCOMPARE(bench.Texts(), (std::vector<QString>{kIllegal, kErrorSending}));
    QVERIFY(bench.AllHints());
    QVERIFY(RecordEdit(view)->toPlainText().isEmpty());
    // Zero bytes received proves neither frame was written to the port.
    QCOMPARE(bench.line.received_count(), 0u);
  }

  // The period must be at least 300 ms; 299 is refused with a hint and the edit stays enabled.
  void periodBounds() {
    ConsoleBench bench;
    QVERIFY(bench.Open());
    ModbusConsoleView view(bench.session);
    PeriodEdit(view)->setText(QStringLiteral("299"));
    Button(view, modbus_control::kContinueButton)->click();
    QCOMPARE(bench.Texts(), std::vector<QString>{kPeriodTooShort});
    QVERIFY(PeriodEdit(view)->isEnabled());
    PeriodEdit(view)->setText(QStringLiteral("300"));
    Button(view, modbus_control::kContinueButton)->click();
    // The edit is disabled while the loop runs, and Stop enables it again.
    QVERIFY(!PeriodEdit(view)->isEnabled());
    Button(view, modbus_control::kStopButton)->click();
    QVERIFY(PeriodEdit(view)->isEnabled());
    // Only the one hint from the 299 attempt was shown.
    QCOMPARE(bench.messages.size(), 1u);
  }

  // The view is never shown, so the loop has to run without a visible window.
  void hiddenLoopSendsUntilTheDeviceVanishes() {
    ConsoleBench bench;
    bench.line.AddModbusDevice(1);
    QVERIFY(bench.Open());
    ModbusConsoleView view(bench.session);
    view.ShowRequest(1, 3, 0, 2, u"", u"");
    PeriodEdit(view)->setText(QStringLiteral("300"));
    Button(view, modbus_control::kContinueButton)->click();
    // Nothing is recorded at the moment of the click; lines appear only as the loop ticks.
    QVERIFY(RecordLines(view).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(RecordLines(view).size() >= 2, 10000);
    QVERIFY(bench.messages.empty());
    // Hanging up the line makes the next exchange fail, which ends the loop and enables the period
    // edit.
    bench.line.HangUp();
    QTRY_VERIFY_WITH_TIMEOUT(PeriodEdit(view)->isEnabled(), 10000);
    // 700 ms covers more than two 300 ms periods, so any further failure message would show up
    // before the count is checked.
    QTest::qWait(700);
    QCOMPARE(bench.Texts(), std::vector<QString>{kTransmissionFailed});
    QVERIFY(bench.AllHints());
  }

  void closingDuringALoopRecordsNothingMore() {
    ConsoleBench bench;
    bench.line.AddModbusDevice(1);
    QVERIFY(bench.Open());
    ModbusConsoleView view(bench.session);
    CommandEdit(view)->setPlainText(kRequest);
    PeriodEdit(view)->setText(QStringLiteral("300"));
    Button(view, modbus_control::kContinueButton)->click();
    QTRY_VERIFY_WITH_TIMEOUT(RecordLines(view).size() >= 1, 10000);
    // Close while the next request waits its 300 ms: that exchange is
    // cancelled (no line with an empty reply), the next tick stops the loop.
    const int before = static_cast<int>(bench.line.received_count());
    // Waits for the line to receive another request, so an exchange has started before the port is
    // closed.
    QTRY_VERIFY_WITH_TIMEOUT(static_cast<int>(bench.line.received_count()) > before, 10000);
    const int lines = static_cast<int>(RecordLines(view).size());
    bench.port.Close();
    QTRY_VERIFY_WITH_TIMEOUT(PeriodEdit(view)->isEnabled(), 10000);
    // Record lines written before the close stay; the line count must not grow.
    QCOMPARE(static_cast<int>(RecordLines(view).size()), lines);
    for (const QString& line : RecordLines(view)) {
      // Every kept line carries a real reply, a read answer with four data bytes.
      QVERIFY2(ReplyOf(line).startsWith(QStringLiteral("01 03 04 ")), qPrintable(line));
    }
    // The tick after the close finds the port shut, shows this one hint and stops the loop.
    QCOMPARE(bench.Texts(),
             std::vector<QString>{QStringLiteral("串口没有打开/Serial port not open")});
  }

  // Checks the layout rules tying the button column and the three edits to the window size.
  void buttonColumnFollowsTheCommandEdit() {
    ConsoleBench bench;
    ModbusConsoleView view(bench.session);
    // Too short for the template, the rows close up and the record keeps its lines.
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int ten_lines = qelmor::gui::RecordHeightFor(RecordEdit(view), qelmor::gui::kRecordLines);
    // QTRY_COMPARE allows the layout to settle after the window is exposed.
    QTRY_COMPARE(RecordEdit(view)->size(), QSize(415 - 65, ten_lines));
    QCOMPARE(CommandEdit(view)->width(), 415 - 197);
    QVERIFY(CommandEdit(view)->height() < 107);
    QVERIFY(ResponseEdit(view)->geometry().bottom() < RecordEdit(view)->y());
    QVERIFY(Control<QWidget>(view, modbus_control::kPeriodGroup)->geometry().bottom() <
            RecordEdit(view)->y());
    // At 1200×900: command 1003×107, response 1003×70, record 1135×560.
    for (const QSize size : {QSize(1200, 900)}) {
      view.resize(size);
      const int w = std::max(size.width(), 415);
      const int h = std::max(size.height(), 400);
      QTRY_COMPARE(CommandEdit(view)->size(), QSize(w - 197, 107));
      QCOMPARE(ResponseEdit(view)->size(), QSize(w - 197, 70));
      QCOMPARE(RecordEdit(view)->size(), QSize(w - 65, h - 340));
      const QRect command = CommandEdit(view)->geometry();
      const QRect send = Button(view, modbus_control::kSendButton)->geometry();
      // Send sits 25 px right of the command edit and 20 px above its top.
      QCOMPARE(send.topLeft(), QPoint(command.x() + command.width() + 25, command.y() - 20));
      QWidget* previous = Button(view, modbus_control::kSendButton);
      // Clear, Continue, Stop and the period group each stack 8 px below the one before.
      for (int id : {modbus_control::kClearButton, modbus_control::kContinueButton,
                     modbus_control::kStopButton, modbus_control::kPeriodGroup}) {
        QWidget* control = Control<QWidget>(view, id);
        QCOMPARE(control->pos(), QPoint(previous->x(), previous->y() + previous->height() + 8));
        previous = control;
      }
      QWidget* stop = Button(view, modbus_control::kStopButton);
      // The period edit is 10 px right of Stop and 35 px below it, with the unit label 10 px after
      // the edit.
      QCOMPARE(PeriodEdit(view)->pos(), QPoint(stop->x() + 10, stop->y() + stop->height() + 35));
      QCOMPARE(
          Control<QLabel>(view, modbus_control::kUnitLabel)->pos(),
          QPoint(PeriodEdit(view)->x() + PeriodEdit(view)->width() + 10, PeriodEdit(view)->y()));
    }
  }
};

// QTEST_MAIN supplies a main that creates the application and runs every private slot in turn.
QTEST_MAIN(My02ViewTest)
#include "modbus_console_view_test.moc"
