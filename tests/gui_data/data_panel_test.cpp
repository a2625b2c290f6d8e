// SPDX-License-Identifier: GPL-3.0-or-later
// Save record, Log to file and Chart of both consoles, bound to a port on a
// simulated line.

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

#include "console_bench.h"
#include "consoles/console.h"
#include "consoles/record_file.h"
#include "gui/consoles/character_console_view.h"
#include "gui/consoles/modbus_console_view.h"
#include "gui/data/chart_pane.h"
#include "gui/data/data_panel.h"
#include "gui/data/record_files.h"
#include "send_and_wait.h"

using qelmor::gui::ChartPane;
using qelmor::gui::DataPanel;
using qelmor::testing::ConsoleBench;
using qelmor::testing::Control;

namespace {

const QString kCannotWrite = QStringLiteral("无法写入文件/Cannot write the file");
// ISO time with milliseconds and offset, the command, the quoted reply with
// its CR, then the first value.
const QRegularExpression kCsvRow(
    QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d,#01,\"[^"
                   "\"]*\r\",[+-][0-9.]+,"));

// Runs `answer` on the next modal dialog once it is up.
void AnswerNextModal(std::function<void(QWidget*)> answer) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    poll->stop();
    poll->deleteLater();
    answer(modal);
  });
  poll->start(20);
}

QString ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

DataPanel* PanelOf(QWidget& view) {
  return view.findChild<DataPanel*>(QStringLiteral("data_panel"));
}

void SendCharacter(CharacterConsoleView& view, int times) {
  for (int i = 0; i < times; ++i) QVERIFY(SendAndWait(Control<QPushButton>(view, 1001)));
}

}  // namespace

class DataPanelTest : public QObject {
  Q_OBJECT

 private slots:
  // Ctrl+Shift+S opens the ordinary save dialog; the file holds the record
  // exactly as the record has it, and the record is untouched.
  void saveThroughTheDialogWritesTheRecordAsShown() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open());
    QTemporaryDir folder;
    CharacterConsoleView view(bench.port);
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    Control<QLineEdit>(view, 1000)->setText(QStringLiteral("#01"));
    SendCharacter(view, 2);
    DataPanel* panel = PanelOf(view);
    QVERIFY(panel);
    QVERIFY(!panel->isVisible());  // nothing to show yet: the form keeps its room
    const qelmor::ExchangeRecord& record = panel->record_console().record();
    QCOMPARE(record.size(), 2u);
    const QString before = QString::fromStdU16String(record.Text());

    for (const QString& name : {QStringLiteral("记录.txt"), QStringLiteral("record.csv")}) {
      const QString path = folder.filePath(name);
      AnswerNextModal([path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("保存记录/Save record"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        auto* name_edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name_edit);
        name_edit->setText(path);
        static_cast<QDialog*>(dialog)->accept();
      });
      // The first time by its keys, the second from the record edit's menu item.
      if (name.endsWith(QStringLiteral(".txt"))) {
        QTest::keyClick(Control<QWidget>(view, 1000), Qt::Key_S,
                        Qt::ControlModifier | Qt::ShiftModifier);
      } else {
        panel->save_action()->trigger();
      }
      QTRY_VERIFY_WITH_TIMEOUT(panel->status().contains(QStringLiteral("Record saved to ") + path),
                               10000);
      QVERIFY(panel->isVisible());
      const QString text = ReadAll(path);
      if (name.endsWith(QStringLiteral(".csv"))) {
        const QStringList rows = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], QStringLiteral("time,command,reply,values"));
        QVERIFY2(kCsvRow.match(rows[1]).hasMatch(), qPrintable(rows[1]));
      } else {
        QCOMPARE(text, before);
      }
    }
    QCOMPARE(QString::fromStdU16String(record.Text()), before);
    QVERIFY(bench.messages.empty());
  }

  void aFileThatCannotBeWrittenIsSaidAndTheRecordStays() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open());
    CharacterConsoleView view(bench.port);
    Control<QLineEdit>(view, 1000)->setText(QStringLiteral("#01"));
    SendCharacter(view, 1);
    DataPanel* panel = PanelOf(view);
    const QString missing = QStringLiteral("/nonexistent-folder/record.txt");
    panel->files().SetFileChooser(
        [&](QWidget*, const QString&, const QString&) { return missing; });
    panel->save_action()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(bench.messages.size(), size_t{1}, 10000);
    QCOMPARE(bench.messages[0].text, kCannotWrite);
    QVERIFY(bench.messages[0].informative.contains(missing));
    QCOMPARE(panel->record_console().record().size(), 1u);

    // A log that cannot be opened says so once and stops.
    panel->log_action()->trigger();
    SendCharacter(view, 2);
    QTRY_COMPARE_WITH_TIMEOUT(bench.messages.size(), size_t{2}, 10000);
    QCOMPARE(bench.messages[1].text, kCannotWrite);
    QTRY_VERIFY(!panel->files().logging());
    QVERIFY(!panel->log_action()->isChecked());
    QTest::qWait(300);
    QCOMPARE(bench.messages.size(), size_t{2});
  }

  // The log gets every exchange as it happens, while it runs; the record
  // edit keeps its bound and the window says lines were dropped.
  void logAppendsEveryExchangeAndDroppedLinesAreSaid() {
    ConsoleBench bench;
    bench.line.AddModbusDevice(1);
    QVERIFY(bench.Open());
    QTemporaryDir folder;
    ModbusConsoleView view(bench.port);
    view.resize(800, 600);
    view.show();
    DataPanel* panel = PanelOf(view);
    panel->record_console().set_record_limit(3);
    const QString path = folder.filePath(QStringLiteral("loop.csv"));
    panel->files().SetFileChooser([&](QWidget*, const QString& caption, const QString&) {
      return caption == qelmor::gui::RecordFiles::LogCaption() ? path : QString();
    });
    panel->log_action()->trigger();
    QVERIFY(panel->files().logging());
    QTRY_VERIFY(panel->status().contains(QStringLiteral("Logging to")));
    auto* command = Control<QPlainTextEdit>(view, 1013);
    command->setPlainText(QStringLiteral("01 03 00 00 00 02 c4 0b "));
    for (int i = 0; i < 5; ++i) QVERIFY(SendAndWait(Control<QPushButton>(view, 1015)));
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(path).count(QStringLiteral("\r\n")), 6, 10000);
    // Only the newest three lines stay in the edit.
    auto* record_edit = Control<QPlainTextEdit>(view, 1023);
    QCOMPARE(record_edit->toPlainText().count(QLatin1Char('\n')), 3);
    QCOMPARE(
        record_edit->toPlainText(),
        QString::fromStdU16String(qelmor::RecordEditText(panel->record_console().record().Text())));
    QTRY_VERIFY(panel->status().contains(QStringLiteral("2 older lines were dropped")));
    QVERIFY(panel->status().contains(QStringLiteral("kept in the log file")));

    panel->stop_log_button()->click();
    QVERIFY(!panel->files().logging());
    QVERIFY(SendAndWait(Control<QPushButton>(view, 1015)));
    QTest::qWait(300);
    QCOMPARE(ReadAll(path).count(QStringLiteral("\r\n")), 6);
    QVERIFY(bench.messages.empty());
  }

  // Shown, the chart plots each value of the replies; hidden, it holds nothing.
  void chartFollowsTheRepliesOnlyWhileShown() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open());
    CharacterConsoleView view(bench.port);
    view.resize(900, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    Control<QLineEdit>(view, 1000)->setText(QStringLiteral("#01"));
    SendCharacter(view, 2);
    DataPanel* panel = PanelOf(view);
    ChartPane& chart = panel->chart_pane();
    QCOMPARE(chart.data().series_count(), 0u);
    QTest::keyClick(Control<QWidget>(view, 1000), Qt::Key_G,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(chart.isVisible());
    const size_t values = chart.data().series_count();
    QVERIFY(values >= 1);
    QCOMPARE(chart.data().series(0).size(), 2u);  // from the record
    SendCharacter(view, 1);
    QTRY_COMPARE(chart.data().series(0).size(), 3u);
    chart.Redraw();
    QCOMPARE(chart.chart()->series().size(), static_cast<qsizetype>(values));
    QCOMPARE(static_cast<QLineSeries*>(chart.chart()->series()[0])->count(), 3);
    QCOMPARE(chart.data().bound(), size_t{10000});

    panel->chart_action()->trigger();
    QVERIFY(!chart.isVisible());
    QCOMPARE(chart.data().series_count(), 0u);
    SendCharacter(view, 1);
    QTest::qWait(100);
    QCOMPARE(chart.data().series_count(), 0u);
  }

  // The notes take one line whatever their length; a save's note goes away
  // by itself, and the close button takes every note away while the log
  // goes on. A new save is told again.
  void notesTakeOneLineAndGoAway() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open());
    QTemporaryDir folder;
    CharacterConsoleView view(bench.port);
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    DataPanel* panel = PanelOf(view);
    const QString deep = folder.filePath(QStringLiteral("a-rather-long-folder-name/") +
                                         QString(80, QLatin1Char('x')));
    QVERIFY(QDir().mkpath(deep));
    const QString log = deep + QStringLiteral("/log.txt");
    const QString saved = deep + QStringLiteral("/saved.txt");
    panel->files().SetFileChooser([&](QWidget*, const QString& caption, const QString&) {
      return caption == qelmor::gui::RecordFiles::LogCaption() ? log : saved;
    });
    panel->log_action()->trigger();
    Control<QLineEdit>(view, 1000)->setText(QStringLiteral("#01"));
    SendCharacter(view, 1);
    panel->save_action()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(panel->status().contains(saved), 10000);
    QVERIFY(panel->status().contains(log));
    const int line = panel->fontMetrics().height();
    QVERIFY2(panel->height() < 3 * line, qPrintable(QString::number(panel->height())));
    auto* note = panel->findChild<QLabel*>(QStringLiteral("data_status"));
    QCOMPARE(note->toolTip(), panel->status());
    QVERIFY(note->width() <= panel->width());

    // The save's note leaves by itself; the log's stays while it runs.
    QTRY_VERIFY_WITH_TIMEOUT(!panel->status().contains(saved),
                             static_cast<int>(4 * DataPanel::kNoteLifetime.count()));
    QVERIFY(panel->status().contains(log));
    QVERIFY(panel->isVisible());

    QVERIFY(panel->close_notes_button()->isVisible());
    panel->close_notes_button()->click();
    QVERIFY(!panel->isVisible());
    QVERIFY(panel->files().logging());
    QVERIFY(panel->log_action()->isChecked());
    panel->save_action()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 10000);
    QVERIFY(panel->status().contains(saved));
    QVERIFY(!panel->status().contains(log));
    panel->log_action()->trigger();
    QVERIFY(!panel->files().logging());
    QVERIFY(bench.messages.empty());
  }

  void everyControlIsNamedExplainedAndReachable() {
    ConsoleBench bench;
    ModbusConsoleView view(bench.port);
    DataPanel* panel = PanelOf(view);
    for (QAction* action : {panel->save_action(), panel->log_action(), panel->chart_action()}) {
      QVERIFY(!action->text().isEmpty());
      QVERIFY(!action->toolTip().isEmpty());
      QVERIFY(!action->shortcut().isEmpty());
    }
    QCOMPARE(panel->save_action()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    for (QPushButton* button : panel->findChildren<QPushButton*>()) {
      QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
      QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
      QVERIFY(button->focusPolicy() & Qt::TabFocus);
    }
  }
};

QTEST_MAIN(DataPanelTest)
#include "data_panel_test.moc"
