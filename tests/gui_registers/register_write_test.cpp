// SPDX-License-Identifier: GPL-3.0-or-later
// Writing register table rows to a Modbus RTU slave we did not write:
// pymodbus (Debian's python3-pymodbus, tests/serial/pymodbus_slave.py) on
// one end of a socat pseudo-terminal pair; and to the simulator's slave.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <string>

#include "captured_messages.h"
#include "codec/utf8.h"
#include "consoles/port_session.h"
#include "gui/registers/poll_dialogs.h"
#include "gui/registers/register_table_view.h"
#include "serial/serial_port.h"
#include "sim/simulated_line.h"

using qelmor::Poll;
using qelmor::PollRow;
using qelmor::ValueType;
using qelmor::gui::RegisterTableView;

namespace {

// Upper bound, in milliseconds, on every wait for a reply, a finished write or a file to appear;
// it is long so that a slow start of the external processes does not fail the test.
constexpr int kWaitMs = 30000;

// Builds one table row at a register address, with its value type, word order and width in
// registers; the width stays 1 except for the three-register ASCII row.
PollRow Typed(int address, ValueType type, qelmor::ByteOrder order = qelmor::ByteOrder::kABCD,
              int registers = 1) {
  PollRow row;
  row.address = address;
  row.format.type = type;
  row.format.order = order;
  row.format.registers = registers;
  return row;
}

// Builds a poll of slave 1 every 100 ms, reading quantity items from start with the given Modbus
// function code.
Poll Area(int function, int start, int quantity, std::vector<PollRow> rows) {
  Poll poll;
  poll.slave = 1;
  poll.function = function;
  poll.start = start;
  poll.quantity = quantity;
  poll.period_ms = 100;
  poll.rows = std::move(rows);
  return poll;
}

QString Value(RegisterTableView& view, int poll, int row) {
  return view.CellText(static_cast<size_t>(poll), static_cast<size_t>(row),
                       RegisterTableView::kValue);
}

// Writes and waits until the outcome is shown.
bool Write(RegisterTableView& view, size_t poll, size_t row, const QString& text) {
  // qWaitFor keeps the event loop running, so the reply can arrive; this returns false if a write
  // is still in flight after kWaitMs.
  view.WriteRow(poll, row, text);
  return QTest::qWaitFor([&view] { return !view.WriteInFlight(); }, kWaitMs);
}

}  // namespace

class RegisterWriteTest : public QObject {
  Q_OBJECT

 private slots:
  // Checks each value type against pymodbus as the slave: each typed value is written, the status
  // text is checked, and the next poll must read the new value back.
  void writesTypedValuesToPymodbusAndReadsThemBack() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString slave_end = dir.filePath(QStringLiteral("slave"));
    const QString master_end = dir.filePath(QStringLiteral("master"));
    QProcess socat;
    // socat links a pseudo-terminal pair to two paths in the temporary directory: pymodbus opens
    // one end and the serial port opens the other.
    socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + slave_end,
                                          QStringLiteral("pty,raw,echo=0,link=") + master_end});
    QVERIFY2(socat.waitForStarted(), "socat is needed");
    // pymodbus is only started once both links exist, because it is given slave_end to open.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(slave_end) && QFile::exists(master_end), kWaitMs);
    QProcess pymodbus;
    // Forwards Python's stderr to the test output, so a failing slave script shows its error.
    pymodbus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pymodbus.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(QELMOR_PYMODBUS_SLAVE), slave_end});
    QVERIFY2(pymodbus.waitForStarted(), "/usr/bin/python3 is needed");

    CapturedMessages messages;
    // Opened by hand: the session's own open and its deliveries are not used.
    qelmor::PortSession session([](std::function<void()>) {}, {});
    qelmor::SerialPort& port = session.port();
    // A short timeout lets polls that get no answer while pymodbus is still starting fail quickly
    // and be sent again.
    port.response_timeout_ms = 300;
    QVERIFY(port.OpenPath(master_end.toStdU16String(), qelmor::EightNoneOne(9600)));
    RegisterTableView view(session, nullptr);
    view.show();
    // The slave's registers as Python's struct packed them.
    view.AddPoll(
        Area(3, 0, 30,
             {Typed(0, ValueType::kInt32), Typed(2, ValueType::kFloat32, qelmor::ByteOrder::kCDAB),
              Typed(12, ValueType::kInt16, qelmor::ByteOrder::kBADC),
              Typed(13, ValueType::kAscii, qelmor::ByteOrder::kABCD, 3),
              Typed(20, ValueType::kUInt16), Typed(21, ValueType::kFloat64)}));
    // Function 1 reads coils 0 to 7 and shows only coil 1; function 4 reads two input registers,
    // and the next poll shows the second.
    view.AddPoll(Area(1, 0, 8, {Typed(1, ValueType::kBit)}));
    view.AddPoll(Area(4, 0, 2, {Typed(1, ValueType::kUInt16)}));
    view.SetRunning(true);
    // pymodbus takes a moment to start: until then the polls count no reply.
    QTRY_COMPARE_WITH_TIMEOUT(Value(view, 0, 0), QStringLiteral("-123456"), kWaitMs);
    // No retry is needed here, because the reply that filled row 0 of the same poll filled these
    // rows too.
    QCOMPARE(Value(view, 0, 1), QStringLiteral("1.5"));
    QCOMPARE(Value(view, 0, 2), QStringLiteral("-2"));
    QCOMPARE(Value(view, 0, 3), QStringLiteral("Pump 7"));
    QTRY_COMPARE_WITH_TIMEOUT(Value(view, 1, 0), QStringLiteral("0"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Value(view, 2, 0), QStringLiteral("1001"), kWaitMs);

    // typed is what the user enters and shown is what the table reads back, for example "1e300"
    // shown as "1e+300" and "on" shown as "1".
    struct Case {
      size_t poll, row;
      QString typed;
      QString shown;
    };
    // Function 16 for the wide rows, 6 for one register, 5 for the coil.
    const Case cases[] = {
        {0, 0, QStringLiteral("-7"), QStringLiteral("-7")},
        {0, 1, QStringLiteral("-0.25"), QStringLiteral("-0.25")},
        {0, 2, QStringLiteral("-32768"), QStringLiteral("-32768")},
        {0, 3, QStringLiteral("Fan 12"), QStringLiteral("Fan 12")},
        {0, 4, QStringLiteral("65535"), QStringLiteral("65535")},
        {0, 5, QStringLiteral("1e300"), QStringLiteral("1e+300")},
        {1, 0, QStringLiteral("on"), QStringLiteral("1")},
    };
    for (const Case& c : cases) {
      QVERIFY(Write(view, c.poll, c.row, c.typed));
      QCOMPARE(view.WriteState()->text(), QStringLiteral("已写入/Written"));
      QTRY_COMPARE_WITH_TIMEOUT(Value(view, int(c.poll), int(c.row)), c.shown, kWaitMs);
    }
    // Even one register with 16, for a device that wants it.
    Poll multiple = view.Polls()[0];
    // Copies the first poll, sets write_multiple and puts the copy back, so the same UInt16 row is
    // written again with the new setting; 4660 is 0x1234.
    multiple.write_multiple = true;
    view.ReplacePoll(0, multiple);
    QVERIFY(Write(view, 0, 4, QStringLiteral("4660")));
    QCOMPARE(view.WriteState()->text(), QStringLiteral("已写入/Written"));
    QTRY_COMPARE_WITH_TIMEOUT(Value(view, 0, 4), QStringLiteral("4660"), kWaitMs);

    // Refused before anything is sent: one past the range, letters.
    for (const QString& bad :
         {QStringLiteral("65536"), QStringLiteral("-1"), QStringLiteral("x")}) {
      // Row 4 is UInt16: 65536 is one above its range, -1 is one below it and "x" is not a number,
      // so each is refused at once with nothing in flight, and the message names the maximum.
      view.WriteRow(0, 4, bad);
      QVERIFY(!view.WriteInFlight());
      QVERIFY2(view.WriteState()->text().contains(QStringLiteral("65535")),
               qPrintable(view.WriteState()->text()));
    }
    // Input registers: read-only, no dialog.
    view.Select(2, 0);
    // Clears earlier messages, so the count below covers only this attempt.
    messages.shown.clear();
    view.WriteSelected();
    QCOMPARE(messages.shown.size(), size_t{1});
    QVERIFY(messages.shown[0].text.contains(QStringLiteral("read-only")));
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // Polling stops before the port closes, and both child processes are waited for after they are
    // killed.
    view.SetRunning(false);
    port.Close();
    pymodbus.kill();
    pymodbus.waitForFinished();
    socat.kill();
    socat.waitForFinished();
  }

  // Uses the simulator's slave to check an exception reply, then the typed-range checks of the
  // write dialog, without showing it.
  void aRefusedWriteIsNamedAndTheTypedEditShowsTheRange() {
    qelmor::sim::SimulatedLine line;
    line.AddModbusDevice(1);
    QVERIFY(line.Start());
    CapturedMessages messages;
    // Opened by hand: the session's own open and its deliveries are not used.
    qelmor::PortSession session([](std::function<void()>) {}, {});
    qelmor::SerialPort& port = session.port();
    QVERIFY(port.OpenPath(qelmor::FromUtf8(line.device_path()), qelmor::EightNoneOne(115200)));
    RegisterTableView view(session, nullptr);
    // The simulator's table ends at 9999: a row beyond it is answered with an exception.
    view.AddPoll(
        Area(3, 9998, 3, {Typed(9998, ValueType::kUInt16), Typed(9999, ValueType::kInt32)}));
    QVERIFY(Write(view, 0, 0, QStringLiteral("5")));
    QCOMPARE(view.WriteState()->text(), QStringLiteral("已写入/Written"));
    QVERIFY(Write(view, 0, 1, QStringLiteral("5")));
    QVERIFY2(view.WriteState()->text().contains(QStringLiteral("Exception 02")),
             qPrintable(view.WriteState()->text()));
    // Across both writes, exactly one message has been shown.
    QCOMPARE(messages.shown.size(), size_t{1});

    qelmor::gui::WriteDialog dialog(view.Polls()[0].rows[1], QStringLiteral("9999"),
                                    QStringLiteral("0"), nullptr);
    // The range shown for an Int32 row reaches 2147483647.
    QVERIFY(dialog.range_label->text().contains(QStringLiteral("2147483647")));
    dialog.value_edit->setText(QStringLiteral("2147483648"));
    // 2147483648 is one past the Int32 maximum, so accept leaves the dialog Rejected and sets the
    // problem text.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.problem_label->text().isEmpty());
    dialog.value_edit->setText(QStringLiteral("-2147483648"));
    QString problem;
    // -2147483648 is 0x80000000; in the default ABCD order the high word comes first, which gives
    // 0x8000 and then 0x0000.
    QCOMPARE(dialog.Words(&problem), (std::vector<uint16_t>{0x8000, 0x0000}));
    QVERIFY(problem.isEmpty());
    port.Close();
  }
};

// Creates the application and runs each private slot as a test case.
QTEST_MAIN(RegisterWriteTest)
#include "register_write_test.moc"
