// SPDX-License-Identifier: GPL-3.0-or-later
// Save record, Log to file and Chart of both consoles, bound to a port on a
// simulated line.

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <chrono>
#include <functional>
#include <optional>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console_bench.h"
#include "consoles/console.h"
#include "record/record_file.h"
#include "gui/consoles/character_console_view.h"
#include "gui/consoles/control_ids.h"
#include "gui/consoles/modbus_console_view.h"
#include "gui/data/chart_pane.h"
#include "gui/data/data_panel.h"
#include "gui/data/record_files.h"
#include "send_and_wait.h"

using qelmor::gui::ChartPane;
using qelmor::gui::DataPanel;
using qelmor::testing::ConsoleBench;
using qelmor::testing::Control;
namespace character_control = qelmor::gui::character_control;
namespace modbus_control = qelmor::gui::modbus_control;
using qelmor::gui::CharacterConsoleView;
using qelmor::gui::ModbusConsoleView;

namespace {

const QString kCannotWrite = QStringLiteral("无法写入文件/Cannot write the file");
// ISO time with milliseconds and offset, the command, the reply without
// the device's CR, then the first value.
const QRegularExpression kCsvRow(
    QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d,#01,>[^,\r]*,"
                   "[+-][0-9.]+,"));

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
  for (int i = 0; i < times; ++i)
    QVERIFY(SendAndWait(Control<QPushButton>(view, character_control::kSendButton)));
}

// Module 01 on the line, the port open, and the character console shown
// with "#01" typed; `ready` once all of that is so.
struct ShownCharacterConsole {
  ShownCharacterConsole() {
    bench.line.AddCharacterDevice(0x01, "7017");
    const bool opened = bench.Open();
    view.emplace(bench.session);
    view->resize(900, 800);
    view->show();
    Control<QLineEdit>(*view, character_control::kCommandEdit)->setText(QStringLiteral("#01"));
    ready = opened && QTest::qWaitForWindowExposed(&*view);
  }
  ConsoleBench bench;
  bool ready = false;
  std::optional<CharacterConsoleView> view;
};

}  // namespace

class DataPanelTest : public QObject {
  Q_OBJECT

 private slots:
  // Ctrl+Shift+S opens the ordinary save dialog; the file holds the record
  // oldest line first, as a log does, and the record is untouched.
  void saveThroughTheDialogWritesTheRecordAsShown() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open());
    QTemporaryDir folder;
    CharacterConsoleView view(bench.session);
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    Control<QLineEdit>(view, character_control::kCommandEdit)->setText(QStringLiteral("#01"));
    SendCharacter(view, 2);
    DataPanel* panel = PanelOf(view);
    QVERIFY(panel);
    QVERIFY(!panel->isVisible());  // nothing to show yet: the form keeps its room
    const qelmor::ExchangeRecord& record = panel->record_console().record();
    QCOMPARE(record.size(), 2u);
    const QString before = QString::fromStdU16String(record.Text());
    const QString oldest_first = QString::fromStdString(qelmor::TextLine(record.entry(1)) +
                                                        qelmor::TextLine(record.entry(0)));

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
        QTest::keyClick(Control<QWidget>(view, character_control::kCommandEdit), Qt::Key_S,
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
        QCOMPARE(text, oldest_first);
      }
    }
    QCOMPARE(QString::fromStdU16String(record.Text()), before);
    QVERIFY(bench.messages.empty());
  }

  void aFileThatCannotBeWrittenIsSaidAndTheRecordStays() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open());
    CharacterConsoleView view(bench.session);
    Control<QLineEdit>(view, character_control::kCommandEdit)->setText(QStringLiteral("#01"));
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
    ModbusConsoleView view(bench.session);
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
    auto* command = Control<QPlainTextEdit>(view, modbus_control::kCommandEdit);
    command->setPlainText(QStringLiteral("01 03 00 00 00 02 c4 0b "));
    for (int i = 0; i < 5; ++i)
      QVERIFY(SendAndWait(Control<QPushButton>(view, modbus_control::kSendButton)));
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(path).count(QStringLiteral("\r\n")), 6, 10000);
    // Only the newest three lines stay in the edit.
    auto* record_edit = Control<QPlainTextEdit>(view, modbus_control::kRecordEdit);
    QCOMPARE(record_edit->toPlainText().count(QLatin1Char('\n')), 3);
    QCOMPARE(
        record_edit->toPlainText(),
        QString::fromStdU16String(qelmor::RecordEditText(panel->record_console().record().Text())));
    QTRY_VERIFY(panel->status().contains(QStringLiteral("2 older lines were dropped")));
    QVERIFY(panel->status().contains(QStringLiteral("kept in the log file")));

    panel->stop_log_button()->click();
    QVERIFY(!panel->files().logging());
    QVERIFY(SendAndWait(Control<QPushButton>(view, modbus_control::kSendButton)));
    QTest::qWait(300);
    QCOMPARE(ReadAll(path).count(QStringLiteral("\r\n")), 6);
    QVERIFY(bench.messages.empty());
  }

  // Shown, the chart plots each value of the replies; hidden, it holds nothing.
  void chartFollowsTheRepliesOnlyWhileShown() {
    ShownCharacterConsole shown;
    QVERIFY(shown.ready);
    CharacterConsoleView& view = *shown.view;
    SendCharacter(view, 2);
    DataPanel* panel = PanelOf(view);
    ChartPane& chart = panel->chart_pane();
    QCOMPARE(chart.data().series_count(), 0u);
    QTest::keyClick(Control<QWidget>(view, character_control::kCommandEdit), Qt::Key_G,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(chart.isVisible());
    const size_t values = chart.data().series_count();
    QVERIFY(values >= 1);
    QCOMPARE(chart.data().series(0).size(), 2u);  // from the record
    SendCharacter(view, 1);
    QTRY_COMPARE(chart.data().series(0).size(), 3u);
    chart.Redraw();
    QChart* drawn = chart.findChild<QChartView*>()->chart();
    QCOMPARE(drawn->series().size(), static_cast<qsizetype>(values));
    QCOMPARE(static_cast<QLineSeries*>(drawn->series()[0])->count(), 3);
    QCOMPARE(chart.data().bound(), size_t{10000});

    panel->chart_action()->trigger();
    QVERIFY(!chart.isVisible());
    QCOMPARE(chart.data().series_count(), 0u);
    SendCharacter(view, 1);
    QTest::qWait(100);
    QCOMPARE(chart.data().series_count(), 0u);
  }

  // Nothing chosen yet, the save, log and PNG dialogs open in the documents
  // folder, not the working folder (for a program started from its shortcut
  // the install folder); then in the folder of the file chosen last.
  void dialogsStartInDocumentsThenWhereTheLastFileWent() {
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("work")));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("chosen")));
    const QByteArray old_home = qgetenv("HOME");
    const QByteArray old_config = qgetenv("XDG_CONFIG_HOME");
    const QString old_folder = QDir::currentPath();
    const auto restore = qScopeGuard([&] {
      qputenv("HOME", old_home);
      qputenv("XDG_CONFIG_HOME", old_config);
      QDir::setCurrent(old_folder);
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QVERIFY(QDir::setCurrent(home.filePath(QStringLiteral("work"))));
    const QString documents = QDir(home.filePath(QStringLiteral("Documents"))).canonicalPath();
    const QString chosen = QDir(home.filePath(QStringLiteral("chosen"))).canonicalPath();

    ShownCharacterConsole shown;
    QVERIFY(shown.ready);
    CharacterConsoleView& view = *shown.view;
    SendCharacter(view, 1);
    DataPanel* panel = PanelOf(view);
    panel->chart_action()->trigger();
    auto* save_png = panel->chart_pane().findChild<QPushButton*>(QStringLiteral("chart_save"));
    QVERIFY(save_png);

    const struct {
      QString file;
      std::function<void()> open;
    } dialogs[] = {
        {QStringLiteral("record.txt"), [&] { panel->save_action()->trigger(); }},
        {QStringLiteral("log.txt"),
         [&] {
           if (panel->files().logging()) panel->stop_log_button()->click();
           panel->log_action()->trigger();
         }},
        {QStringLiteral("chart.png"), [&] { save_png->click(); }},
    };
    for (const auto& dialog : dialogs) {
      for (const QString& expected : {documents, chosen}) {
        QString opened_in;
        // A new name each time: no question about replacing a file.
        const QString path = QDir(chosen).filePath(
            (expected == documents ? QStringLiteral("first-") : QStringLiteral("second-")) +
            dialog.file);
        AnswerNextModal([&opened_in, path](QWidget* modal) {
          auto* file_dialog = qobject_cast<QFileDialog*>(modal);
          if (file_dialog == nullptr) return;
          opened_in = file_dialog->directory().canonicalPath();
          auto* name_edit = file_dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
          if (name_edit != nullptr) name_edit->setText(path);
          static_cast<QDialog*>(file_dialog)->accept();
        });
        dialog.open();
        QTRY_VERIFY_WITH_TIMEOUT(!opened_in.isEmpty(), 10000);
        QCOMPARE(opened_in, expected);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 10000);
      }
    }
    panel->stop_log_button()->click();
  }

  // An exchange that brings nothing back leaves the record edit alone but is
  // a row of the log that says so; the device's CR is not written raw.
  void aSilentExchangeIsARowOfTheLog() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open(50));
    QTemporaryDir folder;
    CharacterConsoleView view(bench.session);
    DataPanel* panel = PanelOf(view);
    const QString path = folder.filePath(QStringLiteral("silent.txt"));
    panel->files().SetFileChooser([&](QWidget*, const QString&, const QString&) { return path; });
    panel->log_action()->trigger();
    Control<QLineEdit>(view, character_control::kCommandEdit)->setText(QStringLiteral("#09"));
    SendCharacter(view, 2);
    Control<QLineEdit>(view, character_control::kCommandEdit)->setText(QStringLiteral("#01"));
    SendCharacter(view, 1);
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(path).count(QStringLiteral("\r\n")), 3, 10000);
    const QStringList lines = ReadAll(path).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (int i : {0, 1}) {
      QVERIFY2(lines[i].endsWith(QStringLiteral(" 发送/Send：#09 回复/Reply：无回复/No reply")),
               qPrintable(lines[i]));
    }
    QVERIFY2(lines[2].contains(QStringLiteral(" 发送/Send：#01 回复/Reply：>")), qPrintable(lines[2]));
    QVERIFY(!lines[2].contains(QLatin1Char('\r')));
    QCOMPARE(panel->record_console().record().size(), 1u);
    QVERIFY(bench.messages.empty());
  }

  // A full disk stops the log with one message; the loop goes on.
  void aFullDiskStopsTheLogAndTheLoopGoesOn() {
    if (!QFile::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full here");
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open());
    CharacterConsoleView view(bench.session);
    DataPanel* panel = PanelOf(view);
    panel->files().SetFileChooser(
        [](QWidget*, const QString&, const QString&) { return QStringLiteral("/dev/full"); });
    panel->log_action()->trigger();
    Control<QLineEdit>(view, character_control::kCommandEdit)->setText(QStringLiteral("#01"));
    Control<QLineEdit>(view, character_control::kPeriodEdit)->setText(QStringLiteral("200"));
    Control<QPushButton>(view, character_control::kContinueButton)->click();
    QTRY_COMPARE_WITH_TIMEOUT(bench.messages.size(), size_t{1}, 15000);
    QCOMPARE(bench.messages[0].text, kCannotWrite);
    QVERIFY2(bench.messages[0].informative.contains(QStringLiteral("/dev/full")),
             qPrintable(bench.messages[0].informative));
    QVERIFY(!panel->files().logging());
    const size_t lines = panel->record_console().record().size();
    QTRY_VERIFY_WITH_TIMEOUT(panel->record_console().record().size() >= lines + 2, 15000);
    QVERIFY(panel->record_console().loop_running());
    Control<QPushButton>(view, character_control::kStopButton)->click();
    QCOMPARE(bench.messages.size(), size_t{1});
  }

  // A log file that hangs (a pipe nobody drains, as a hung share): the
  // window goes on, lines beyond the queue's bound are dropped and said so,
  // the log gets a note where they are missing once it moves again, and
  // closing the window waits for it only its bounded time.
  void aHungLogDropsLinesSaysSoAndNeverHoldsTheWindow() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("hung.log"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Our end keeps the pipe open; filled, the log's next write waits.
    const int pipe = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
    QVERIFY(pipe >= 0);
    const std::string filler(4096, 'x');
    while (::write(pipe, filler.data(), filler.size()) > 0) {
    }
    std::string drained;
    const auto drain = [&] {
      char buffer[65536];
      for (ssize_t n; (n = ::read(pipe, buffer, sizeof buffer)) > 0;) drained.append(buffer, n);
    };

    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open());
    auto view = std::make_unique<CharacterConsoleView>(bench.session);
    DataPanel* panel = PanelOf(*view);
    panel->files().set_queue_bound(2);
    panel->files().set_end_wait(std::chrono::milliseconds(100));
    panel->files().SetFileChooser([&](QWidget*, const QString&, const QString&) { return path; });
    panel->log_action()->trigger();
    Control<QLineEdit>(*view, character_control::kCommandEdit)->setText(QStringLiteral("#01"));
    // One line hangs in its write, two wait, the rest are dropped.
    SendCharacter(*view, 6);
    QTRY_VERIFY_WITH_TIMEOUT(panel->status().contains(QStringLiteral("did not keep up")), 10000);
    QVERIFY(panel->files().unlogged() >= 3);
    QTRY_VERIFY(panel->status().contains(
        QStringLiteral("%1 lines were not written").arg(panel->files().unlogged())));
    QVERIFY(bench.messages.empty());

    // The pipe moves again: the next line comes after a note of the gap.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          drain();
          return drained.find("发送/Send：#01") != std::string::npos;
        }(),
        10000);
    SendCharacter(*view, 1);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          drain();
          return drained.find(" lines missing here ——\r\n") != std::string::npos &&
                 drained.rfind("\r\n") + 2 == drained.size() &&
                 drained.rfind("发送/Send：#01") > drained.find("lines missing here");
        }(),
        10000);

    // Hung again, the window closes after its bounded wait.
    while (::write(pipe, filler.data(), filler.size()) > 0) {
    }
    SendCharacter(*view, 4);
    view.reset();
    drain();  // lets the line left on the file thread end
    ::close(pipe);
  }

  // The notes take one line whatever their length; a save's note goes away
  // by itself, and the close button takes every note away while the log
  // goes on. A new save is told again.
  void notesTakeOneLineAndGoAway() {
    ConsoleBench bench;
    bench.line.AddCharacterDevice(0x01, "7017");
    QVERIFY(bench.Open());
    QTemporaryDir folder;
    CharacterConsoleView view(bench.session);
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
    Control<QLineEdit>(view, character_control::kCommandEdit)->setText(QStringLiteral("#01"));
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
    ModbusConsoleView view(bench.session);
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
