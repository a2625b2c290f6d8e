// SPDX-License-Identifier: GPL-3.0-or-later
// The register table in the window: built on its first showing, its polls
// on the port's worker beside the Modbus console, against simulated slaves.

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include "codec/utf8.h"
#include "consoles/register_table_text.h"
#include "consoles/workspace_file.h"
#include "gui/consoles/character_console_view.h"
#include "gui/consoles/control_ids.h"
#include "gui/consoles/modbus_console_view.h"
#include "gui/data/chart_bar.h"
#include "gui/data/chart_canvas.h"
#include "gui/data/data_panel.h"
#include "gui/registers/poll_dialogs.h"
#include "gui/registers/register_table_view.h"
#include "gui/registers/row_chart_pane.h"
#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/console_splitter.h"
#include "gui/shell/window_commands.h"
#include "send_and_wait.h"
#include "shell_fixture.h"
#include "sim/simulated_line.h"

namespace id = qelmor::gui::ribbon_id;
namespace modbus_control = qelmor::gui::modbus_control;
using qelmor::Poll;
using qelmor::PollRow;
using qelmor::ValueType;
using qelmor::gui::MainWindow;
using qelmor::gui::ModbusConsoleView;
using qelmor::gui::RegisterTableView;
using qelmor::gui::RibbonBar;

namespace {

// Drives the main window's register table against simulated Modbus slaves. It covers how the table
// is shown, how it shares the ribbon with the consoles, how its polls run on the port's worker,
// and how its log, chart, dialogs and workspace files behave. HoldingPoll builds polls; TableRow
// and the small readers go through the view's model; ShowTable opens the table with Ctrl+R as a
// user would. Each test opens its own window, starts a simulated line before opening a port on it,
// adds polls and runs them. Replies come from another thread, so the waits allow kWaitMs.
constexpr int kWaitMs = 20000;

// Builds a function-3 poll over quantity consecutive holding registers, with one int16 row per
// register named r plus its address. HoldingPoll(1, 10, 3, 50) gives rows r10, r11 and r12 on
// slave 1, polled every 50 ms.
Poll HoldingPoll(int slave, int start, int quantity, int period_ms) {
  Poll poll;
  poll.slave = slave;
  poll.function = 3;
  poll.start = start;
  poll.quantity = quantity;
  poll.period_ms = period_ms;
  for (int i = 0; i < quantity; ++i) {
    PollRow row;
    row.address = start + i;
    row.name = u"r" + qelmor::FromUtf8(std::to_string(start + i));
    row.format.type = ValueType::kInt16;
    poll.rows.push_back(row);
  }
  return poll;
}

// A row of the table, its cells read (and its tick set) through the view's model.
struct TableRow {
  // The view is held by reference, so a TableRow must not outlive the view it reads.
  RegisterTableView& view;
  size_t poll;
  size_t row;
  QModelIndex At(int column) const { return view.Model()->IndexOf(poll, row, column); }
  QVariant data(int column, int role) const { return At(column).data(role); }
  QString text(int column) const { return data(column, Qt::DisplayRole).toString(); }
  QString toolTip(int column) const { return data(column, Qt::ToolTipRole).toString(); }
  QBrush background(int column) const { return data(column, Qt::BackgroundRole).value<QBrush>(); }
  Qt::CheckState checkState(int column) const {
    return data(column, Qt::CheckStateRole).value<Qt::CheckState>();
  }
  // Flags always come from the chart column, where the tick box lives.
  Qt::ItemFlags flags() const { return view.Model()->flags(At(RegisterTableView::kChart)); }
  // As a click on the tick box does.
  void setCheckState(int column, Qt::CheckState state) const {
    // Goes through the model's setData with the check-state role, as a tick does, so the view
    // reacts as it would to a user.
    view.Model()->setData(At(column), state, Qt::CheckStateRole);
  }
};

TableRow RowItem(RegisterTableView& view, int poll, int row) {
  return {view, static_cast<size_t>(poll), static_cast<size_t>(row)};
}

// A poll's heading line: its name, area and period, then its status.
QString Heading(RegisterTableView& view, int poll) {
  return view.CellText(static_cast<size_t>(poll), RegisterTableView::kNone, 0);
}

QString Value(RegisterTableView& view, int poll, int row) {
  return RowItem(view, poll, row).text(RegisterTableView::kValue);
}

bool Lit(RegisterTableView& view, int poll, int row) {
  // A lit cell has a background brush; NoBrush means the value is not highlighted.
  return RowItem(view, poll, row).background(RegisterTableView::kValue).style() != Qt::NoBrush;
}

// The good replies a poll's heading counts; -1 when it shows none.
int GoodCount(RegisterTableView& view, int poll) {
  // The pattern is static so it is compiled once. The count is the number that follows "正常/Good"
  // in the heading.
  static const QRegularExpression good(QStringLiteral("正常/Good (\\d+)"));
  const QRegularExpressionMatch match = good.match(Heading(view, poll));
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

RegisterTableView& ShowTable(MainWindow& window) {
  // Ctrl+R goes to the focused widget when there is one, so the shortcut fires as typed. qFatal
  // ends the run here because a function returning a reference cannot use QVERIFY.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_R,
                  Qt::ControlModifier);
  RegisterTableView* view = window.RegisterTable();
  if (!view) qFatal("no register table after Ctrl+R");
  return *view;
}

}  // namespace

class RegisterTableTest : public QObject {
  Q_OBJECT

 private slots:
  void isBuiltOnlyWhenFirstShownAndSwitchedLikeTheConsoles() {
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    // Start-up builds no table.
    QVERIFY(window.RegisterTable() == nullptr);
    // Start-up builds no table, and no RegisterTableView exists anywhere under the window.
    QVERIFY(window.findChild<RegisterTableView*>() == nullptr);
    QAbstractButton* button = window.Ribbon().Button(id::kRegisterTable);
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("寄存器表/Register table"));
    QVERIFY(!button->accessibleName().isEmpty());
    QVERIFY(button->toolTip().contains(QStringLiteral("Ctrl+R")));

    // Ctrl+R puts the table in the splitter's shown pane, hiding both consoles.
    RegisterTableView& view = ShowTable(window);
    QCOMPARE(window.Splitter().ShownPane(), &view);
    QVERIFY(window.CharConsole().isHidden());
    QVERIFY(window.ModbusConsole().isHidden());
    // The console it replaced comes back with Ctrl+A, the other with Ctrl+M.
    window.OnCommand(id::kCharProtocol);
    // The character console returns and the table hides.
    QVERIFY(view.isHidden());
    QVERIFY(!window.CharConsole().isHidden());
    window.OnCommand(id::kRegisterTable);
    QVERIFY(!view.isHidden());
    window.OnCommand(id::kModbusProtocol);
    QVERIFY(view.isHidden());
    QVERIFY(!window.ModbusConsole().isHidden());
    QCOMPARE(window.current_protocol, qelmor::ConsoleProtocol::kModbus);
    window.OnCommand(id::kRegisterTable);
    // After being shown a second time there is still one view: switching back reuses the table
    // rather than building another.
    QCOMPARE(window.findChildren<RegisterTableView*>().size(), 1);
    // The tree can go and come back around it.
    window.OnCommand(qelmor::gui::window_id::kTreeToggle);
    QCOMPARE(window.Splitter().ShownPane(), &view);
    window.OnCommand(qelmor::gui::window_id::kTreeToggle);
    QVERIFY(!view.isHidden());

    // Every control of the view speaks to a screen reader and has a tooltip.
    for (QWidget* control : view.findChildren<QWidget*>()) {
      if (qobject_cast<QToolButton*>(control) || qobject_cast<QCheckBox*>(control) ||
          qobject_cast<QTreeView*>(control) || qobject_cast<QLabel*>(control)) {
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        QVERIFY2(!control->toolTip().isEmpty(), qPrintable(control->objectName()));
      }
    }
  }

  void theRibbonsLogAndChartServeTheShownTableAndItsSaveIsOff() {
    shell_test::Messages messages;
    QTemporaryDir dir;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    RibbonBar& ribbon = window.Ribbon();
    QAbstractButton* save = ribbon.Button(id::kSaveRecord);
    const QString console_save_tip = save->toolTip();
    RegisterTableView& view = ShowTable(window);
    view.AddPoll(HoldingPoll(1, 0, 2, 100));
    // This is the console's data panel. Its chart and log marks must not move while the ribbon
    // serves the table.
    const qelmor::gui::DataPanel& console = window.ShownDataPanel();

    // Save is a console's record: off, and it says why.
    QVERIFY(!window.CommandEnabled(id::kSaveRecord));
    // Save is disabled while the table is shown, and its tooltip gives the reason.
    QVERIFY(!save->isEnabled());
    QVERIFY2(save->toolTip().contains(QStringLiteral("register table has no record")),
             qPrintable(save->toolTip()));
    // Chart: the table's, and the ribbon's mark follows it either way.
    window.OnCommand(id::kShowChart);
    // The ribbon's chart command acts on the table: the table's action is checked and its chart
    // pane appears.
    QVERIFY(view.chart_action->isChecked());
    QVERIFY(view.ChartPane() && view.ChartPane()->isVisible());
    QVERIFY(!console.chart_action()->isChecked());
    QVERIFY(ribbon.Button(id::kShowChart)->isChecked());
    // Toggling the table's own action clears the ribbon's mark too, so the mark follows whichever
    // side changes it.
    view.chart_action->trigger();
    QVERIFY(!ribbon.Button(id::kShowChart)->isChecked());
    // Log: the table's CSV log, stopped from the ribbon as from the table.
    view.StartLog(dir.filePath(QStringLiteral("table.csv")));
    QVERIFY(view.Logging());
    QVERIFY(ribbon.Button(id::kLogRecord)->isChecked());
    // The ribbon's log command stops the table's log, while the console's log action stays
    // unchecked throughout.
    window.OnCommand(id::kLogRecord);
    QVERIFY(!view.Logging());
    QVERIFY(!ribbon.Button(id::kLogRecord)->isChecked());
    QVERIFY(!console.log_action()->isChecked());

    // Back to the console: its Save, its marks.
    view.chart_action->trigger();
    // The chart is left on for the table, to show that it persists while the console takes over.
    QVERIFY(ribbon.Button(id::kShowChart)->isChecked());
    window.OnCommand(id::kCharProtocol);
    QVERIFY(window.CommandEnabled(id::kSaveRecord));
    QVERIFY(save->isEnabled());
    QCOMPARE(save->toolTip(), console_save_tip);
    QVERIFY(!ribbon.Button(id::kShowChart)->isChecked());
    // The chart is turned on for the console; the second command after the check turns it off
    // again.
    window.OnCommand(id::kShowChart);
    QVERIFY(window.ShownDataPanel().chart_action()->isChecked());
    QVERIFY(view.chart_action->isChecked());  // the table's stays as it was
    window.OnCommand(id::kShowChart);
    // And the table again.
    window.OnCommand(id::kRegisterTable);
    QVERIFY(!save->isEnabled());
    QVERIFY(ribbon.Button(id::kShowChart)->isChecked());
    QVERIFY(messages.shown.empty());
  }

  void pollsShowTypedValuesAndLightAChange() {
    qelmor::sim::SimulatedLine line;
    qelmor::sim::ModbusDevice& slave = line.AddModbusDevice(1);
    qelmor::sim::ModbusDevice& other = line.AddModbusDevice(2);
    QVERIFY(line.Start());
    // Register 11 holds 0xFFFF. The other registers are unset, and the expected values show them
    // reading as their own addresses (10, 12).
    slave.set_holding_register(11, 0xFFFF);
    other.set_coil(3, true);
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    shell_test::OpenPortOn(window, line, 100);
    QVERIFY(window.session.port().opened);
    RegisterTableView& view = ShowTable(window);

    Poll coils;
    coils.slave = 2;
    coils.function = 1;
    coils.start = 0;
    coils.quantity = 8;
    coils.period_ms = 50;
    PollRow coil;
    coil.address = 3;
    coil.format.type = ValueType::kBit;
    coils.rows.push_back(coil);
    view.AddPoll(HoldingPoll(1, 10, 3, 50));
    view.AddPoll(coils);
    // One-based addresses add 1 and an area prefix: holding register 11 shows as 40012 (40000 + 11
    // + 1), and coil 3 as 00004.
    view.SetOneBased(true);
    QCOMPARE(RowItem(view, 0, 1).text(RegisterTableView::kAddress), QStringLiteral("40012"));
    QCOMPARE(RowItem(view, 1, 0).text(RegisterTableView::kAddress), QStringLiteral("00004"));
    view.SetOneBased(false);
    QCOMPARE(RowItem(view, 0, 1).text(RegisterTableView::kAddress), QStringLiteral("11"));

    view.run_action->trigger();
    QVERIFY(view.Running());
    // The poll's last row is waited for. By then all three rows have values, and 0xFFFF reads as
    // int16 -1 with raw "ffff".
    QTRY_COMPARE_WITH_TIMEOUT(Value(view, 0, 2), QStringLiteral("12"), kWaitMs);
    QCOMPARE(Value(view, 0, 0), QStringLiteral("10"));
    QCOMPARE(Value(view, 0, 1), QStringLiteral("-1"));
    QCOMPARE(RowItem(view, 0, 1).text(RegisterTableView::kRaw), QStringLiteral("ffff"));
    QTRY_COMPARE_WITH_TIMEOUT(Value(view, 1, 0), QStringLiteral("1"), kWaitMs);
    QVERIFY(Heading(view, 0).contains(QStringLiteral("正常/Good")));
    QVERIFY(!Lit(view, 0, 0));

    // A value the device changes is lit, then goes out by itself.
    slave.set_holding_register(10, 77);
    // Only the changed row lights up; row 2 keeps the same value and stays unlit.
    QTRY_COMPARE_WITH_TIMEOUT(Value(view, 0, 0), QStringLiteral("77"), kWaitMs);
    QVERIFY(Lit(view, 0, 0));
    QVERIFY(!Lit(view, 0, 2));
    // The highlight fades by itself, with no further change on the line.
    QTRY_VERIFY_WITH_TIMEOUT(!Lit(view, 0, 0), kWaitMs);

    // A slave that is not there: counted as no reply, the others go on,
    // their counts and values kept.
    const int good_before = GoodCount(view, 0);
    view.AddPoll(HoldingPoll(9, 0, 1, 50));
    QVERIFY2(GoodCount(view, 0) >= good_before, qPrintable(Heading(view, 0)));
    QCOMPARE(Value(view, 0, 2), QStringLiteral("12"));
    QVERIFY(Heading(view, 2).contains(QStringLiteral("正常/Good 0")));
    QTRY_VERIFY_WITH_TIMEOUT(Heading(view, 2).contains(QStringLiteral("无回复/No reply 1")) ||
                                 Heading(view, 2).contains(QStringLiteral("无回复/No reply 2")),
                             kWaitMs);
    slave.set_holding_register(12, 5);
    QTRY_COMPARE_WITH_TIMEOUT(Value(view, 0, 2), QStringLiteral("5"), kWaitMs);

    // Closing the port stops the polls.
    window.OnPortToggle();
    // Closing the port makes the view stop its polls, uncheck the run action and show Stopped.
    QVERIFY(!window.session.port().opened);
    QTRY_VERIFY_WITH_TIMEOUT(!view.Running(), kWaitMs);
    QVERIFY(!view.run_action->isChecked());
    QVERIFY(view.RunState()->text().contains(QStringLiteral("Stopped")));
    // And it does not start on a closed port.
    messages.shown.clear();
    // A start on a closed port is refused with exactly one message, and the run action stays
    // unchecked.
    view.run_action->trigger();
    QVERIFY(!view.Running());
    QVERIFY(!view.run_action->isChecked());
    QCOMPARE(messages.shown.size(), size_t{1});
  }

  void consoleExchangesInterleaveWithFastPolls() {
    qelmor::sim::SimulatedLine line;
    line.AddModbusDevice(1);
    QVERIFY(line.Start());
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    shell_test::OpenPortOn(window, line, 100);
    RegisterTableView& view = ShowTable(window);
    // Polls due all the time, asking for other registers than the console.
    view.AddPoll(HoldingPoll(1, 100, 4, 10));
    view.AddPoll(HoldingPoll(1, 200, 2, 10));
    view.SetRunning(true);
    QTRY_COMPARE_WITH_TIMEOUT(Value(view, 1, 1), QStringLiteral("201"), kWaitMs);

    window.OnCommand(id::kModbusProtocol);
    ModbusConsoleView& console = window.ModbusConsole();
    // Slave 1, function 3, registers 0 and 1. The expected reply "01 03 04 00 00 00 01 3b f3"
    // carries their values 0 and 1 and the CRC.
    console.ShowRequest(1, 3, 0, 2, u"", u"");
    auto* send =
        console.findChild<QPushButton*>(qelmor::gui::ControlName(modbus_control::kSendButton));
    auto* response =
        console.findChild<QPlainTextEdit*>(qelmor::gui::ControlName(modbus_control::kResponseEdit));
    // Ten console sends, each of which must get back exactly its own reply.
    for (int i = 0; i < 10; ++i) {
      response->clear();
      QVERIFY(SendAndWait(send, kWaitMs));
      // The console's own reply every time: no poll's bytes mixed in.
      QCOMPARE(response->toPlainText(), QStringLiteral("01 03 04 00 00 00 01 3b f3 "));
    }
    // The polls are still running after the console's turns, with no bad or missing replies, so
    // the console exchanges and the polls never overlapped on the line.
    QVERIFY(view.Running());
    const QString status = Heading(view, 0);
    QVERIFY2(status.contains(QStringLiteral("错误回复/Bad reply 0")), qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("无回复/No reply 0")), qPrintable(status));
    view.SetRunning(false);
  }

  void enterOrADoubleClickOpensTheEditOfWhatIsChosen() {
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    RegisterTableView& view = ShowTable(window);
    view.AddPoll(HoldingPoll(1, 10, 2, 1000));
    Poll inputs = HoldingPoll(1, 0, 1, 1000);
    inputs.function = 4;
    view.AddPoll(inputs);
    // Keys reach the table only once it has focus, hence the wait.
    view.Table()->setFocus();
    QTRY_VERIFY(view.Table()->hasFocus());

    // Enter on a holding register row: its typed write, for that row.
    view.Select(0, 1);
    // Row 1 of poll 0 is register 11, so the write dialog's target label must start with "11
    // r11".
    QString written_to;
    shell_test::AnswerNextModal([&written_to](QWidget* modal) {
      auto* dialog = qobject_cast<qelmor::gui::WriteDialog*>(modal);
      QVERIFY(dialog);
      for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->accessibleName() == QStringLiteral("写到/Written to"))
          written_to = label->text();
      }
      dialog->reject();
    });
    QTest::keyClick(view.Table(), Qt::Key_Return);
    QVERIFY2(written_to.startsWith(QStringLiteral("11  r11")), qPrintable(written_to));
    // On a heading: the poll's dialog.
    view.Select(1);
    // A Select with only a poll index picks that poll's heading line, where Enter opens the poll
    // dialog.
    bool poll_dialog = false;
    shell_test::AnswerNextModal([&poll_dialog](QWidget* modal) {
      poll_dialog = qobject_cast<qelmor::gui::PollDialog*>(modal) != nullptr;
      qobject_cast<QDialog*>(modal)->reject();
    });
    QTest::keyClick(view.Table(), Qt::Key_Return);
    QVERIFY(poll_dialog);
    // A double-click on an input register's value: it says why it cannot be written.
    QVERIFY(messages.shown.empty());
    // Poll 1 reads input registers (function 4), which cannot be written. The double-click
    // explains this in one message and still selects the cell.
    const QModelIndex input = view.Model()->IndexOf(1, 0, RegisterTableView::kValue);
    const QPoint at = view.Table()->visualRect(input).center();
    // A single click first, as a mouse sends before the double-click.
    QTest::mouseClick(view.Table()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view.Table()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(messages.shown.size(), size_t{1});
    QVERIFY2(messages.shown[0].text.contains(QStringLiteral("read-only")),
             qPrintable(messages.shown[0].text));
    QCOMPARE(view.SelectedPoll(), size_t{1});
    QCOMPARE(view.SelectedRow(), size_t{0});
  }

  void keysAddEditMoveAndRemove() {
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    RegisterTableView& view = ShowTable(window);
    view.AddPoll(HoldingPoll(1, 0, 3, 1000));
    view.AddPoll(HoldingPoll(2, 0, 1, 1000));
    view.Select(0, 0);
    view.Table()->setFocus();
    QTRY_VERIFY(view.Table()->hasFocus());
    // Alt+Down moves the row, Alt+Up the poll.
    QTest::keyClick(view.Table(), Qt::Key_Down, Qt::AltModifier);
    // Alt+Down swapped row 0 with row 1: register 0 now sits at index 1, and the selection moved
    // with it.
    QCOMPARE(view.Polls()[0].rows[1].address, 0);
    QCOMPARE(view.SelectedRow(), size_t{1});
    QCOMPARE(RowItem(view, 0, 1).text(RegisterTableView::kName), QStringLiteral("r0"));
    // Alt+Up on the second poll swaps the two polls. Slave 2's poll comes first and stays
    // selected.
    view.Select(1);
    QTest::keyClick(view.Table(), Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(view.Polls()[0].slave, 2);
    QCOMPARE(view.SelectedPoll(), size_t{0});
    // Moving past the end does nothing.
    QTest::keyClick(view.Table(), Qt::Key_Up, Qt::AltModifier);
    // The first poll is already at the top, so Alt+Up changes nothing.
    QCOMPARE(view.Polls()[0].slave, 2);
    // Delete removes the selection: a row, then a whole poll.
    view.Select(1, 2);
    // After the swap, poll 1 is slave 1 with three rows. Deleting row 2 leaves two rows and moves
    // the selection to row 1.
    QTest::keyClick(view.Table(), Qt::Key_Delete);
    QCOMPARE(view.Polls()[1].rows.size(), size_t{2});
    QCOMPARE(view.SelectedRow(), size_t{1});
    // Delete on a heading removes the whole poll, leaving only slave 1's.
    view.Select(0);
    QTest::keyClick(view.Table(), Qt::Key_Delete);
    QCOMPARE(view.Polls().size(), size_t{1});
    QCOMPARE(view.Polls()[0].slave, 1);

    // Insert opens the row dialog for the selected poll; OK adds the row,
    // but not while its registers reach past the poll's.
    view.Select(0);
    QString refused;
    // A float32 at register 2 would need registers 2 and 3, past the poll's registers 0–2. OK is
    // refused, the dialog stays up, and the problem names the new row as Row 3; moved to register
    // 1, the row fits.
    shell_test::AnswerNextModal([&refused](QWidget* modal) {
      auto* dialog = qobject_cast<qelmor::gui::RowDialog*>(modal);
      QVERIFY(dialog);
      dialog->name_edit->setText(QStringLiteral("Flow"));
      dialog->type_box->setCurrentIndex(dialog->type_box->findText(QStringLiteral("float32")));
      dialog->scale_edit->setText(QStringLiteral("0.1"));
      dialog->unit_edit->setText(QStringLiteral("m³/h"));
      dialog->address_box->setValue(2);
      dialog->accept();
      QVERIFY(dialog->isVisible());
      refused = dialog->problem_label->text();
      dialog->address_box->setValue(1);
      dialog->accept();
    });
    QTest::keyClick(view.Table(), Qt::Key_Insert);
    QVERIFY2(refused.contains(QStringLiteral("Row 3")), qPrintable(refused));
    QCOMPARE(view.Polls()[0].rows.size(), size_t{3});
    const PollRow& added = view.Polls()[0].rows[2];
    QCOMPARE(added.name, std::u16string(u"Flow"));
    QCOMPARE(added.address, 1);
    QCOMPARE(added.format.type, ValueType::kFloat32);
    QCOMPARE(added.format.scale, 0.1);
    QCOMPARE(view.SelectedRow(), size_t{2});

    // F2 on the poll opens its dialog; a range too small for its rows is refused.
    window.activateWindow();
    // The window is made active again after the row dialog closes, so that F2 reaches the table.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view.Table()->setFocus();
    view.Select(0);
    refused.clear();
    // Quantity 2 would drop register 2, which the Flow float uses, so Row 3 is named again.
    // Quantity 4 and the new name are then accepted, and the heading starts with the name.
    shell_test::AnswerNextModal([&refused](QWidget* modal) {
      auto* dialog = qobject_cast<qelmor::gui::PollDialog*>(modal);
      QVERIFY(dialog);
      dialog->quantity_box->setValue(2);
      dialog->accept();
      refused = dialog->problem_label->text();
      dialog->name_edit->setText(QStringLiteral("Boiler"));
      dialog->quantity_box->setValue(4);
      dialog->accept();
    });
    QTest::keyClick(view.Table(), Qt::Key_F2);
    QVERIFY2(refused.contains(QStringLiteral("Row 3")), qPrintable(refused));
    QCOMPARE(view.Polls()[0].quantity, 4);
    QVERIFY(Heading(view, 0).startsWith(QStringLiteral("Boiler — ")));
  }

  void aPulledDeviceClosesThePortOrPausesThePolls() {
    // Run twice. Without reconnect, a hang-up closes the port with one message and stops the
    // polls. With reconnect, the port waits for the device, the polls show Paused but still count
    // as running, and only closing the port stops them.
    for (const bool reconnect : {false, true}) {
      qelmor::sim::SimulatedLine line;
      line.AddModbusDevice(1);
      QVERIFY(line.Start());
      shell_test::Messages messages;
      shell_test::WindowUnderTest t;
      MainWindow& window = *t.window;
      window.SetReconnect(reconnect);
      shell_test::OpenPortOn(window, line, 100);
      RegisterTableView& view = ShowTable(window);
      view.AddPoll(HoldingPoll(1, 0, 2, 20));
      view.SetRunning(true);
      // Register 1 reads 1 once the first reply is in, so the polls are live before the hang-up.
      QTRY_COMPARE_WITH_TIMEOUT(Value(view, 0, 1), QStringLiteral("1"), kWaitMs);
      line.HangUp();
      if (!reconnect) {
        // As the consoles: the port closes with a message, the polls stop.
        QTRY_VERIFY_WITH_TIMEOUT(!window.session.port().opened, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!view.Running(), kWaitMs);
        QVERIFY(!view.run_action->isChecked());
        QCOMPARE(messages.shown.size(), size_t{1});
        QCOMPARE(messages.shown[0].text, QStringLiteral("串口已断开/The port has gone"));
      } else {
        // The device is waited for: the polls pause, nothing is said.
        QTRY_VERIFY_WITH_TIMEOUT(window.session.port().waiting_for_device(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(view.RunState()->text().contains(QStringLiteral("Paused")),
                                 kWaitMs);
        QVERIFY(view.Running());
        QVERIFY(messages.shown.empty());
        window.OnPortToggle();
        QTRY_VERIFY_WITH_TIMEOUT(!view.Running(), kWaitMs);
      }
    }
  }

  void theLogKeepsARowForEveryCycle() {
    qelmor::sim::SimulatedLine line;
    qelmor::sim::ModbusDevice& slave = line.AddModbusDevice(1);
    QVERIFY(line.Start());
    // Register 1 is set to 42; register 0 stays unset and reads 0.
    slave.set_holding_register(1, 42);
    shell_test::Messages messages;
    QTemporaryDir dir;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    shell_test::OpenPortOn(window, line, 100);
    RegisterTableView& view = ShowTable(window);
    Poll poll = HoldingPoll(1, 0, 2, 20);
    poll.name = u"Boiler";
    view.AddPoll(poll);
    const QString path = dir.filePath(QStringLiteral("cycles.csv"));
    view.StartLog(path);
    QVERIFY(view.Logging());
    QVERIFY(view.log_action->isChecked());
    view.SetRunning(true);
    // Re-reads the whole file on each call, splitting on CRLF. A file that cannot be opened yields
    // an empty list.
    const auto lines = [&path] {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) return QStringList();
      return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    };
    // Far more cycles than repaints would show: every one has its row.
    QTRY_VERIFY_WITH_TIMEOUT(lines().size() > 20, kWaitMs);
    // The header has time, poll and status, then one poll/row column per row. The first data row
    // ends with the poll name, the status, 0 and 42.
    QCOMPARE(lines().value(0), QStringLiteral("time,poll,status,Boiler/r0,Boiler/r1"));
    QVERIFY2(lines().value(1).endsWith(QStringLiteral(",Boiler,正常/Good,0,42")),
             qPrintable(lines().value(1)));
    // An edit ends the log: its columns would no longer match.
    QTRY_VERIFY_WITH_TIMEOUT(GoodCount(view, 0) > 0, kWaitMs);
    // The good count is read once replies are counted, so the comparison after the edit has a
    // baseline.
    const int good_before_edit = GoodCount(view, 0);
    // Adding a row stops the log at once.
    view.AddRow(0, qelmor::NextRow(view.Polls()[0]));
    QVERIFY(!view.Logging());
    QVERIFY(!view.log_action->isChecked());
    // A row changes nothing on the line: the poll's counts go on.
    QVERIFY2(GoodCount(view, 0) >= good_before_edit, qPrintable(Heading(view, 0)));
    // The poll keeps running across the edit and gains more good replies.
    QTRY_VERIFY_WITH_TIMEOUT(GoodCount(view, 0) > good_before_edit + 2, kWaitMs);
    // Every row has the header's columns.
    for (const QString& row : lines()) QCOMPARE(row.count(QLatin1Char(',')), 4);
    // Every line has four commas, five columns, so no line was written after the row was added.
    QVERIFY(messages.shown.empty());
    // A file that cannot be made: a box says why, nothing is logged.
    view.StartLog(dir.path());
    // A folder given as the log path cannot be opened as a file, giving one message and no log.
    QTRY_COMPARE_WITH_TIMEOUT(messages.shown.size(), size_t{1}, kWaitMs);
    QVERIFY(!view.Logging());
    view.SetRunning(false);
  }

  void workspacesOpenAndSaveOffTheWindowsThread() {
    shell_test::Messages messages;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Writes a test file into the temporary folder and returns its name. Failure ends the run,
    // since a lambda returning a name cannot use QVERIFY.
    const auto write = [&dir](const char* name, const QByteArray& text) {
      QFile file(dir.filePath(QString::fromLatin1(name)));
      if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the test's file");
      file.write(text);
      return file.fileName();
    };
    const QString good = write("boiler.json", R"({
      "format": "qelmor-workspace", "version": 1,
      "port": {"name": "/dev/ttyUSB7", "baud": 19200, "parity": "E", "data_bits": 7,
               "stop_bits": 2, "response_timeout_ms": 250},
      "one_based_addresses": true,
      "polls": [{"name": "Boiler", "slave": 1, "function": 3, "start": 100, "quantity": 4,
                 "write_multiple": true,
                 "rows": [{"name": "Temperature", "address": 100, "type": "int16", "scale": 0.1,
                           "unit": "°C"}]}]})");
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    // As `qelmor boiler.json` opens it: the table shows it, the ribbon takes its line.
    window.OpenWorkspaceFile(good);
    // Opening the workspace builds the table, so RegisterTable is non-null here.
    RegisterTableView& view = *window.RegisterTable();
    // The file is read off the window's thread, so the poll count is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(view.Polls().size(), size_t{1}, kWaitMs);
    QVERIFY(messages.shown.empty());
    QCOMPARE(view.Polls()[0].name, std::u16string(u"Boiler"));
    QVERIFY(view.Polls()[0].write_multiple);
    QVERIFY(view.OneBased());
    // Holding register 100, shown one-based, reads 40101.
    QCOMPARE(RowItem(view, 0, 0).text(RegisterTableView::kAddress), QStringLiteral("40101"));
    // The workspace's line settings land in the ribbon's combos, and its 250 ms response timeout
    // reaches the port.
    QCOMPARE(window.Ribbon().Combo(id::kBaudCombo)->currentText(), QStringLiteral("19200"));
    QCOMPARE(window.Ribbon().Combo(id::kParityCombo)->currentIndex(), 0);
    QCOMPARE(window.Ribbon().Combo(id::kDataBitsCombo)->currentIndex(), 1);
    QCOMPARE(window.Ribbon().Combo(id::kStopBitsCombo)->currentIndex(), 1);
    QCOMPARE(window.Ribbon().Combo(id::kPortCombo)->currentText(), QStringLiteral("/dev/ttyUSB7"));
    QCOMPARE(window.session.port().response_timeout_ms.load(), 250);
    // The opened file heads the recent menu, with its full path as the tooltip.
    QVERIFY(view.recent_button->isEnabled());
    QCOMPARE(view.recent_button->menu()->actions().value(0)->toolTip(), good);

    // Saved and read back by the core: the same table and line.
    view.AddRow(0, qelmor::NextRow(view.Polls()[0]));
    // The second row added above lets the read-back show that the save wrote the current table,
    // not the opened file.
    const QString saved = dir.filePath(QStringLiteral("saved.json"));
    view.SaveWorkspace(saved);
    // Saving also runs off the window's thread; WorkspaceBusy clears when it ends.
    QTRY_VERIFY_WITH_TIMEOUT(!view.WorkspaceBusy(), kWaitMs);
    QVERIFY(messages.shown.empty());
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The saved file is parsed by the core reader, apart from the view.
    const qelmor::WorkspaceRead read =
        qelmor::ReadWorkspace(std::string_view(text.data(), text.size()));
    QVERIFY(!read.problem);
    QCOMPARE(read.workspace.polls.size(), size_t{1});
    QCOMPARE(read.workspace.polls[0].rows.size(), size_t{2});
    QCOMPARE(read.workspace.line.baud, 19200U);
    QCOMPARE(read.workspace.line.parity, 'E');
    QCOMPARE(read.workspace.line.port, std::string("/dev/ttyUSB7"));
    QVERIFY(read.workspace.one_based_addresses);
    QCOMPARE(view.recent_button->menu()->actions().value(0)->toolTip(), saved);

    // Bad files: a box names what is wrong; the table stays as it was.
    struct Case {
      // Each case pairs a path with the part its message must name. Cases with no named part check
      // only that some informative text is given.
      QString path;
      QString named;
    };
    const Case cases[] = {
        {write("newer.json", R"({"format": "qelmor-workspace", "version": 2, "polls": []})"),
         QStringLiteral("version")},
        {write("broken.json", "{\"format\": "), QString()},
        {write("typo.json", R"({"format": "qelmor-workspace", "version": 1,
           "polls": [{"slave": 1, "function": 3, "start": 0, "quantity": 1, "perod_ms": 5}]})"),
         QStringLiteral("perod_ms")},
        {dir.filePath(QStringLiteral("missing.json")), QStringLiteral("missing.json")},
        {dir.path(), QString()},
    };
    for (const Case& c : cases) {
      messages.shown.clear();
      // Every bad file yields one message whose text contains the path.
      view.OpenWorkspace(c.path);
      QTRY_COMPARE_WITH_TIMEOUT(messages.shown.size(), size_t{1}, kWaitMs);
      const qelmor::gui::Message& shown = messages.shown[0];
      QVERIFY2(shown.text.contains(c.path), qPrintable(shown.text));
      QVERIFY2(!shown.informative.isEmpty(), qPrintable(c.path));
      QVERIFY2(shown.informative.contains(c.named), qPrintable(shown.informative));
      // Two rows remain, so a failed open left the table as it was.
      QCOMPARE(view.Polls()[0].rows.size(), size_t{2});
    }
  }

  void dialogsRefuseWhatCannotRun() {
    shell_test::Messages messages;
    Poll poll = HoldingPoll(1, 0, 2, 1000);
    qelmor::gui::PollDialog dialog(poll, nullptr);
    // 126 registers is more than the 125 a register poll may read. accept() refuses, result()
    // stays Rejected, and the problem names 125.
    dialog.quantity_box->setValue(126);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.problem_label->text().contains(QStringLiteral("125")));
    // Fewer registers than the rows take: the row is named.
    dialog.quantity_box->setValue(1);
    // One register leaves row 2, at address 1, outside the poll, so that row is named.
    dialog.accept();
    QVERIFY(dialog.problem_label->text().contains(QStringLiteral("Row 2")));
    // Coils: the register rows go, and the poll is good.
    dialog.function_box->setCurrentIndex(0);
    // With the function box at index 0 (coils), 126 is allowed.
    dialog.quantity_box->setValue(126);
    QString problem;
    // Edited returns the dialog's poll and reports problems through the pointer; for coils the
    // register rows are dropped.
    const Poll coils = dialog.Edited(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(coils.rows.empty());

    qelmor::gui::RowDialog row(poll, 0, poll.rows[0], nullptr);
    // Empty, non-numeric, comma-decimal and zero scales are each refused with a problem shown.
    for (const char* bad : {"", "x", "1,5", "0"}) {
      row.scale_edit->setText(QString::fromLatin1(bad));
      row.accept();
      QVERIFY2(!row.problem_label->text().isEmpty(), bad);
      QCOMPARE(row.result(), int(QDialog::Rejected));
    }
    row.scale_edit->setText(QStringLiteral("1e-3"));
    row.Edited(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Coil polls offer only bits.
    Poll bits = poll;
    // A coil poll with no rows serves as the base for a bit row.
    bits.function = 1;
    bits.rows.clear();
    // A coil row offers a single type, and its byte order is disabled.
    qelmor::gui::RowDialog bit_row(bits, 0, qelmor::NextRow(bits), nullptr);
    QCOMPARE(bit_row.type_box->count(), 1);
    QVERIFY(!bit_row.order_box->isEnabled());
  }
  void pickedRowsAreChartedAsThePollsRun() {
    qelmor::sim::SimulatedLine line;
    qelmor::sim::ModbusDevice& slave = line.AddModbusDevice(1);
    QVERIFY(line.Start());
    // Register 20 holds 3 and register 21 holds 0xFFFE, charted as int16 -2. Row 22 is set to hex.
    slave.set_holding_register(20, 3);
    slave.set_holding_register(21, 0xFFFE);
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    shell_test::OpenPortOn(window, line, 100);
    QVERIFY(window.session.port().opened);
    RegisterTableView& view = ShowTable(window);
    Poll poll = HoldingPoll(1, 20, 3, 50);
    poll.name = u"Pump";
    poll.rows[2].format.type = ValueType::kHex;
    view.AddPoll(poll);
    // No chart pane exists until the chart is first shown.
    QVERIFY(view.ChartPane() == nullptr);
    QVERIFY(view.chart_action->toolTip().contains(QStringLiteral("Ctrl+Shift+G")));
    QVERIFY(view.pick_action->toolTip().contains(QStringLiteral("Ctrl+Shift+K")));

    // A hex row has no tick box, and its key says why it cannot be picked.
    const TableRow hex = RowItem(view, 0, 2);
    QVERIFY(!(hex.flags() & Qt::ItemIsUserCheckable));
    QVERIFY(!hex.data(RegisterTableView::kChart, Qt::CheckStateRole).isValid());
    QVERIFY(RowItem(view, 0, 0).flags() & Qt::ItemIsUserCheckable);
    QVERIFY(hex.toolTip(RegisterTableView::kChart).contains(QStringLiteral("cannot be charted")));
    view.Select(0, 2);
    view.Table()->setFocus();
    messages.shown.clear();
    // Ctrl+Shift+K on the hex row gives one message and adds no series.
    QTest::keyClick(view.Table(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(messages.shown.size(), size_t{1});
    QVERIFY(messages.shown[0].text.contains(QStringLiteral("cannot be charted")));
    QVERIFY(view.Chart().empty());

    // One row by its key, one by its tick box.
    view.Select(0, 0);
    // Ctrl+Shift+K on row 0 ticks its box as well, so the key and the tick stay the same state.
    QTest::keyClick(view.Table(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(RowItem(view, 0, 0).checkState(RegisterTableView::kChart), Qt::Checked);
    RowItem(view, 0, 1).setCheckState(RegisterTableView::kChart, Qt::Checked);
    QCOMPARE(view.Chart().series_count(), size_t{2});
    // A series name joins the poll name and the row name.
    QVERIFY(view.Chart().series(1).name == u"Pump - r21");

    QTest::keyClick(view.Table(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(view.ChartPane() != nullptr);
    QVERIFY(view.ChartPane()->isVisible());
    QVERIFY(view.ChartPane()->canvas() != nullptr);

    view.run_action->trigger();
    QVERIFY(view.Running());
    // At least two points per series are needed before reading the newest, so both rows have had
    // replies.
    QTRY_VERIFY_WITH_TIMEOUT(view.Chart().series(0).points.size() >= 2 &&
                                 view.Chart().series(1).points.size() >= 2,
                             kWaitMs);
    QCOMPARE(view.Chart().series(0).points.back().value, 3.0);
    QCOMPARE(view.Chart().series(1).points.back().value, -2.0);
    slave.set_holding_register(20, 40);
    QTRY_COMPARE_WITH_TIMEOUT(view.Chart().series(0).points.back().value, 40.0, kWaitMs);
    // Points come in time order.
    const auto& points = view.Chart().series(0).points;
    // Time stamps never decrease from one point to the next.
    for (size_t i = 1; i < points.size(); ++i) QVERIFY(points[i - 1].time_ms <= points[i].time_ms);

    // Taken out by its tick box: its series goes, the other goes on.
    RowItem(view, 0, 0).setCheckState(RegisterTableView::kChart, Qt::Unchecked);
    // Unticking removes row 0's series; the remaining series still refers to row 1.
    QCOMPARE(view.Chart().series_count(), size_t{1});
    QCOMPARE(view.Chart().series(0).row, size_t{1});
    QTest::keyClick(view.Table(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(view.ChartPane()->isHidden());
    view.run_action->trigger();
    QVERIFY(!view.Running());
  }

  // The table's chart has the consoles' chart's buttons and keys, keeps the
  // points that come while paused, saves PNG images and follows the look.
  void theChartPausesZoomsSavesAndFollowsTheLook() {
    qelmor::sim::SimulatedLine line;
    qelmor::sim::ModbusDevice& slave = line.AddModbusDevice(1);
    QVERIFY(line.Start());
    slave.set_holding_register(30, 5);
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    shell_test::OpenPortOn(window, line, 100);
    QVERIFY(window.session.port().opened);
    RegisterTableView& view = ShowTable(window);
    // As fast as a poll may run: several replies come between two repaints.
    view.AddPoll(HoldingPoll(1, 30, 2, qelmor::kMinPollPeriodMs));
    // Row 0 is picked, and the chart shown, by key, so the pane and canvas exist before the
    // buttons are looked up.
    view.Select(0, 0);
    view.Table()->setFocus();
    QTest::keyClick(view.Table(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(view.Table(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(view.ChartPane() != nullptr && view.ChartPane()->canvas() != nullptr);
    qelmor::gui::ChartCanvas& canvas = *view.ChartPane()->canvas();
    // Chart buttons are found by object name within the pane.
    const auto button = [&](const char* name) {
      return view.ChartPane()->findChild<QPushButton*>(QLatin1String(name));
    };
    const struct {
      const char* name;
      QString text;
    } buttons[] = {
        {"chart_pause", QStringLiteral("暂停/Pause")},
        {"chart_zoom_in", QStringLiteral("放大/Zoom in")},
        {"chart_zoom_out", QStringLiteral("缩小/Zoom out")},
        {"chart_reset", QStringLiteral("复位/Reset")},
        {"chart_save", QStringLiteral("保存图片/Save PNG")},
    };
    for (const auto& b : buttons) {
      QPushButton* found = button(b.name);
      QVERIFY2(found != nullptr, b.name);
      QCOMPARE(found->text(), b.text);
      QCOMPARE(found->accessibleName(), b.text);
      QVERIFY2(!found->toolTip().isEmpty(), b.name);
      QVERIFY2(found->isEnabled(), b.name);
    }

    auto* chart_view = view.ChartPane()->findChild<QChartView*>(QStringLiteral("chart_view"));
    QVERIFY(chart_view != nullptr);
    // Returns the first QLineSeries the chart draws, or null before there is any.
    const auto drawn = [&]() -> QLineSeries* {
      const auto series = chart_view->chart()->series();
      return series.isEmpty() ? nullptr : static_cast<QLineSeries*>(series.at(0));
    };
    // A reference to the live points, so it sees every reply added later.
    const auto& points = view.Chart().series(0).points;
    view.run_action->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(drawn() != nullptr && drawn()->count() >= 3, kWaitMs);

    // Zoomed by the buttons and by the keys their tooltips name.
    button("chart_zoom_in")->click();
    // Zoom buttons act at once; Reset clears the zoom.
    QVERIFY(canvas.zoomed());
    button("chart_reset")->click();
    QVERIFY(!canvas.zoomed());
    QVERIFY(button("chart_zoom_in")
                ->toolTip()
                .contains(QKeySequence(QKeySequence::ZoomIn).toString(QKeySequence::NativeText)));
    // A button's key clicks it a moment later, as a click the user sees.
    QTest::keySequence(view.Table(), QKeySequence::ZoomIn);
    // Zoom out also counts as zoomed, since the view then differs from the reset one.
    QTRY_VERIFY_WITH_TIMEOUT(canvas.zoomed(), kWaitMs);
    button("chart_reset")->click();
    QTest::keySequence(view.Table(), QKeySequence::ZoomOut);
    QTRY_VERIFY_WITH_TIMEOUT(canvas.zoomed(), kWaitMs);
    button("chart_reset")->click();
    QVERIFY(!canvas.zoomed());

    // Paused: nothing is redrawn, the points go on coming.
    button("chart_pause")->click();
    // The drawn count and last x are recorded while paused. Twenty more points must arrive without
    // the drawing changing.
    const int drawn_count = drawn()->count();
    const qreal drawn_last = drawn()->at(drawn_count - 1).x();
    QTRY_VERIFY_WITH_TIMEOUT(points.size() >= size_t(drawn_count) + 20, kWaitMs);
    QCoreApplication::processEvents();
    QCOMPARE(drawn()->count(), drawn_count);
    QCOMPARE(drawn()->at(drawn_count - 1).x(), drawn_last);
    // The polls stop before the counts are compared, so neither the point count nor the good count
    // moves.
    view.run_action->trigger();
    QVERIFY(!view.Running());
    // Every good reply is a point, not only the newest of each repaint.
    QCOMPARE(points.size(), size_t(GoodCount(view, 0)));
    // Resumed: what came meanwhile is drawn at once.
    button("chart_pause")->click();
    // Resuming redraws at once, up to the newest point's time.
    QVERIFY(drawn()->count() > drawn_count);
    QCOMPARE(drawn()->at(drawn()->count() - 1).x(), points.back().time_ms);

    // A new look recolours the chart, which was made in the one before.
    const QColor light_line = drawn()->color();
    // The look reaches the widgets from the event loop.
    window.ApplyLook(216);  // a dark ground
    // Lightness below 128 marks the dark ground. The chart's background and legend take the view's
    // palette.
    QTRY_VERIFY_WITH_TIMEOUT(view.palette().color(QPalette::Window).lightness() < 128, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(chart_view->chart()->backgroundBrush().color(),
                              view.palette().color(QPalette::Window), kWaitMs);
    QCOMPARE(chart_view->chart()->legend()->labelColor(),
             view.palette().color(QPalette::WindowText));
    // The line is redrawn lighter on the dark ground, and it returns to its first colour under
    // look 210.
    QVERIFY(drawn()->color().lightness() > light_line.lightness());
    window.ApplyLook(210);
    QTRY_VERIFY_WITH_TIMEOUT(view.palette().color(QPalette::Window).lightness() >= 128, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(chart_view->chart()->backgroundBrush().color(),
                              view.palette().color(QPalette::Window), kWaitMs);
    QCOMPARE(drawn()->color(), light_line);

    // Saving: the dialog starts in the documents folder; the image is written.
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    // HOME points at a temporary folder holding Documents, so the save dialog's starting folder
    // can be checked. The scope guard restores HOME even when a check returns early.
    const QByteArray old_home = qgetenv("HOME");
    const auto restore = qScopeGuard([&] { qputenv("HOME", old_home); });
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString documents = QDir(home.filePath(QStringLiteral("Documents"))).canonicalPath();
    const QString path = home.filePath(QStringLiteral("chart.png"));
    QString opened_in;
    // Other modals pass through untouched. The file dialog records its folder, gets the full path
    // typed in and is accepted.
    shell_test::AnswerNextModal([&opened_in, path](QWidget* modal) {
      auto* file_dialog = qobject_cast<QFileDialog*>(modal);
      if (file_dialog == nullptr) return;
      opened_in = file_dialog->directory().canonicalPath();
      auto* name_edit = file_dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name_edit != nullptr) name_edit->setText(path);
      static_cast<QDialog*>(file_dialog)->accept();
    });
    // Saved carries the written path; the spy counts how many saves succeed.
    qelmor::gui::ChartBar& bar = *view.ChartPane()->bar();
    QSignalSpy saved(&bar, &qelmor::gui::ChartBar::Saved);
    button("chart_save")->click();
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, kWaitMs);
    QCOMPARE(opened_in, documents);
    QCOMPARE(saved.at(0).at(0).toString(), path);
    const QImage image(path);
    QVERIFY(!image.isNull());
    // The image's pixel size is the canvas widget's size times its device pixel ratio.
    QCOMPARE(image.size(), canvas.widget()->size() * canvas.widget()->devicePixelRatio());

    // A folder that is not there: a message names the file, nothing is saved.
    const QString nowhere = home.filePath(QStringLiteral("no-such-folder/chart.png"));
    messages.shown.clear();
    // Saving into a missing folder gives one message naming the path, emits no second Saved signal
    // and creates no file.
    bar.SaveImage(nowhere);
    QTRY_COMPARE_WITH_TIMEOUT(messages.shown.size(), size_t{1}, kWaitMs);
    QVERIFY(messages.shown[0].text.contains(QStringLiteral("Cannot write the file")));
    QCOMPARE(messages.shown[0].informative, nowhere);
    QCOMPARE(saved.size(), 1);
    QVERIFY(!QFileInfo::exists(nowhere));
  }
};

QELMOR_SHELL_TEST_MAIN(RegisterTableTest)
#include "register_table_test.moc"
