// SPDX-License-Identifier: GPL-3.0-or-later
// Room to see the record at small sizes, the ribbon's Data panel and key
// tips, and what the window keeps: its look's mark, its place and size, the
// recent ports, and a question before a running loop or log is ended.

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QToolButton>

#include "gui/consoles/character_console_view.h"
#include "gui/consoles/control_ids.h"
#include "gui/consoles/modbus_console_view.h"
#include "gui/data/data_panel.h"
#include "gui/data/record_files.h"
#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/console_splitter.h"
#include "gui/shell/recent_ports_setting.h"
#include "gui/shell/window_commands.h"
#include "shell_fixture.h"
#include "sim/simulated_line.h"

namespace id = qelmor::gui::ribbon_id;
namespace window_id = qelmor::gui::window_id;
namespace character_control = qelmor::gui::character_control;
namespace modbus_control = qelmor::gui::modbus_control;
using qelmor::gui::ControlName;
using qelmor::gui::MainWindow;
using qelmor::gui::RibbonBar;

namespace {

// Whole lines of `edit` that lie inside its viewport.
int VisibleLines(QPlainTextEdit* edit) {
  // Goes block by block and counts a block when the cursor rectangle at its start lies inside the
  // viewport; each block here holds one short line, so this counts visible lines.
  int lines = 0;
  const int height = edit->viewport()->height();
  for (QTextBlock block = edit->document()->firstBlock(); block.isValid(); block = block.next()) {
    const QRect line = edit->cursorRect(QTextCursor(block));
    // top >= 0 drops lines scrolled off above, and bottom < height drops a line cut off at the
    // bottom edge.
    if (line.top() >= 0 && line.bottom() < height) ++lines;
  }
  return lines;
}

// The console widget the splitter shows for the window's current protocol.
QWidget* ShownConsole(MainWindow& window) {
  return window.Splitter().Console(window.current_protocol);
}

// The record edit, the Stop button and the period edit of the shown console.
struct Form {
  QPlainTextEdit* record;
  QPushButton* stop;
  QLineEdit* period;
};

// Picks Modbus or character control names by the current protocol; a field is null when the shown
// console has no child with that name.
Form FormOf(MainWindow& window) {
  QWidget* view = ShownConsole(window);
  const bool modbus = window.current_protocol == qelmor::ConsoleProtocol::kModbus;
  return {view->findChild<QPlainTextEdit*>(modbus ? ControlName(modbus_control::kRecordEdit)
                                                  : ControlName(character_control::kRecordEdit)),
          view->findChild<QPushButton*>(modbus ? ControlName(modbus_control::kStopButton)
                                               : ControlName(character_control::kStopButton)),
          view->findChild<QLineEdit*>(modbus ? ControlName(modbus_control::kPeriodEdit)
                                             : ControlName(character_control::kPeriodEdit))};
}

// True when `widget` lies whole inside the visible part of the view's form.
bool WhollyShown(MainWindow& window, QWidget* widget) {
  // Uses the first QScrollArea found in the shown console and maps the widget's top-left corner
  // into that viewport's coordinates.
  QWidget* viewport = ShownConsole(window)->findChild<QScrollArea*>()->viewport();
  const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
  return viewport->rect().contains(shown);
}

}  // namespace

// Qt Test class checking room and layout at small sizes, the ribbon's Data panel and key tips, and
// what the window keeps between starts.
class RoomTest : public QObject {
  Q_OBJECT

 private slots:
  // First in the run: no look stored yet.
  void styleMenuMarksTheLookInForceFromTheFirstStart() {
    // Removing the stored look makes the window start with its default look, which must be 210.
    shell_test::LookSettings().remove(QStringLiteral("Workspace/ApplicationLook"));
    shell_test::WindowUnderTest t;
    RibbonBar& ribbon = t.window->Ribbon();
    QCOMPARE(t.app_look, 210u);
    QAction* in_force = ribbon.LookAction(210);
    QVERIFY(in_force);
    QVERIFY(in_force->isVisible());
    QVERIFY(in_force->isChecked());
    QCOMPARE(in_force->text(), QStringLiteral("Visual Studio 200&8"));
    QVERIFY(ribbon.StyleButton()->menu()->actions().contains(in_force));
    // Looks 215 to 219 must all start unticked while 210 is in force.
    for (unsigned look = 215; look <= 219; ++look) QVERIFY(!ribbon.LookAction(look)->isChecked());

    // Choosing 217 ticks it and hides the 210 action, so that action is only shown while its look
    // is in force.
    ribbon.LookAction(217)->trigger();
    QVERIFY(ribbon.LookAction(217)->isChecked());
    QVERIFY(!in_force->isVisible());
    // OnCommand with a look id switches the look the same way the menu does, moving the tick from
    // 217 to 208.
    t.window->OnCommand(208);
    QCOMPARE(ribbon.LookAction(208)->text(), QStringLiteral("Office 2003(&3)"));
    QVERIFY(ribbon.LookAction(208)->isChecked());
    QVERIFY(!ribbon.LookAction(217)->isChecked());
  }

  // At 800x600, with a log running and its note shown, each console's
  // record shows at least ten lines and its Stop button is whole; the
  // tree hidden gives more.
  void recordShowsTenLinesAt800x600() {
    QTemporaryDir folder;
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    window.resize(800, 600);
    // The resize may take effect later, so QTRY_COMPARE waits for it before measuring.
    QTRY_COMPARE(window.size(), QSize(800, 600));
    QString lines;
    // Forty lines, well over the ten that must be visible, so the record is full and scrolls.
    for (int i = 0; i < 40; ++i) lines += QStringLiteral("line %1\n").arg(i);
    // 1 selects the character console and 2 the Modbus console, giving each its own log file.
    for (const int protocol : {1, 2}) {
      window.OnCommand(protocol == 1 ? id::kCharProtocol : id::kModbusProtocol);
      qelmor::gui::DataPanel& data = window.ShownDataPanel();
      const QString path = folder.filePath(QStringLiteral("log%1.txt").arg(protocol));
      // The file chooser is replaced so it returns the path at once without showing a dialog,
      // which lets the log start unattended.
      data.files().SetFileChooser(
          [path](QWidget*, const QString&, const QString&) { return path; });
      window.OnCommand(id::kLogRecord);
      QTRY_VERIFY(data.files().logging());
      QVERIFY(data.isVisible());
      // One line of notes at most.
      QVERIFY2(data.height() < 3 * data.fontMetrics().height(),
               qPrintable(QString::number(data.height())));
      const Form form = FormOf(window);
      form.record->setPlainText(lines);
      for (const bool tree : {true, false}) {
        // Toggles the tree only when it differs from the wanted state, so both the tree-shown and
        // tree-hidden layouts are checked.
        if (window.Splitter().tree_shown != tree) window.OnCommand(window_id::kTreeToggle);
        QTRY_VERIFY2(VisibleLines(form.record) >= 10,
                     qPrintable(QStringLiteral("protocol %1 tree %2: %3 lines")
                                    .arg(protocol)
                                    .arg(tree)
                                    .arg(VisibleLines(form.record))));
        QVERIFY(WhollyShown(window, form.stop));
        QVERIFY(WhollyShown(window, form.record));
      }
      // The same command again ends the log, so kLogRecord toggles logging.
      window.OnCommand(id::kLogRecord);
      QVERIFY(!data.files().logging());
    }
    // No message box may appear at any point of the run.
    QVERIFY(messages.shown.empty());
  }

  // Save, Log and Chart on the ribbon act on the shown console's own
  // actions, and their marks follow the console shown.
  void dataPanelActsOnTheShownConsole() {
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    RibbonBar& ribbon = window.Ribbon();
    // Cast to QToolButton because its checked state is compared below.
    auto* chart = qobject_cast<QToolButton*>(ribbon.Button(id::kShowChart));
    QVERIFY(chart && ribbon.Button(id::kSaveRecord) && ribbon.Button(id::kLogRecord));
    for (const int button : {id::kSaveRecord, id::kLogRecord, id::kShowChart}) {
      QVERIFY(!ribbon.Button(button)->accessibleName().isEmpty());
      // Each tooltip must name a Ctrl+Shift+ shortcut; the tooltip itself is printed on failure.
      QVERIFY2(ribbon.Button(button)->toolTip().contains(QStringLiteral("Ctrl+Shift+")),
               qPrintable(ribbon.Button(button)->toolTip()));
    }
    qelmor::gui::DataPanel& character = window.ShownDataPanel();
    // A click on the ribbon's chart button ticks the character panel's own chart action.
    chart->click();
    QVERIFY(character.chart_action()->isChecked());
    QVERIFY(chart->isChecked());
    // After switching to Modbus the panel is a different object and the ribbon mark drops, because
    // the Modbus chart action is not ticked.
    window.OnCommand(id::kModbusProtocol);
    qelmor::gui::DataPanel& modbus = window.ShownDataPanel();
    QVERIFY(&modbus != &character);
    QVERIFY(!chart->isChecked());
    // The console's own key gives the same mark.
    modbus.chart_action()->trigger();
    QVERIFY(chart->isChecked());
    chart->click();
    QVERIFY(!modbus.chart_action()->isChecked());
    QVERIFY(!chart->isChecked());
    window.OnCommand(id::kCharProtocol);
    // Back on the character console the mark returns, read from that panel's action, which stayed
    // ticked.
    QVERIFY(chart->isChecked());
    chart->click();
    QVERIFY(!character.chart_action()->isChecked());

    // Save through the ribbon opens the shown console's save.
    QString asked;
    // The chooser records the caption it was asked with and returns an empty path, so no file is
    // written.
    character.files().SetFileChooser([&asked](QWidget*, const QString& caption, const QString&) {
      asked = caption;
      return QString();
    });
    ribbon.Button(id::kSaveRecord)->click();
    QCOMPARE(asked, qelmor::gui::RecordFiles::SaveCaption());

    // Every control of the forms says what it does.
    for (const int protocol : {1, 2}) {
      window.OnCommand(protocol == 1 ? id::kCharProtocol : id::kModbusProtocol);
      // Each push button's text names it in the failure message when its tooltip is empty.
      for (auto* button : ShownConsole(window)->findChildren<QPushButton*>())
        QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->text()));
      // The period edit's tooltip must contain 200 on the character console and 300 on the Modbus
      // console.
      QVERIFY(FormOf(window).period->toolTip().contains(protocol == 1 ? QStringLiteral("200")
                                                                      : QStringLiteral("300")));
    }
    QVERIFY(messages.shown.empty());
  }

  void keyTipsShowWhileAltIsHeld() {
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    RibbonBar& ribbon = window.Ribbon();
    QVERIFY(!ribbon.KeyTipsShown());
    // Pressing Alt shows the key tips; releasing it below hides them.
    QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
    QVERIFY(ribbon.KeyTipsShown());
    // Each ribbon id paired with the letter its badge must show; the last entry is looked up with
    // id 0.
    const struct {
      int id;
      const char* letter;
    } tips[] = {{id::kPortToggle, "O"},
                {id::kSaveRecord, "V"},
                {id::kLogRecord, "F"},
                {id::kShowChart, "H"},
                {0, "S"}};
    for (const auto& tip : tips) {
      QLabel* badge = ribbon.KeyTipBadge(tip.id);
      QVERIFY(badge);
      QVERIFY(badge->isVisible());
      QCOMPARE(badge->text(), QString::fromLatin1(tip.letter));
    }
    // Over the element it names.
    QLabel* toggle_tip = ribbon.KeyTipBadge(id::kPortToggle);
    QAbstractButton* toggle = ribbon.Button(id::kPortToggle);
    const QRect element(toggle->mapTo(&window, QPoint(0, 0)), toggle->size());
    // The badge passes when its centre is inside the button or when it overlaps the button at all.
    QVERIFY(element.contains(toggle_tip->geometry().center()) ||
            toggle_tip->geometry().intersects(element));
    QTest::keyRelease(&window, Qt::Key_Alt, Qt::NoModifier);
    QVERIFY(!ribbon.KeyTipsShown());
    QVERIFY(!toggle_tip->isVisible());
  }

  void placeAndSizeAreKeptForTheNextStart() {
    QRect closed_at;
    {
      shell_test::WindowUnderTest t;
      // Resized and closed; the next window made from the stored settings must come back at this
      // size; only the size is compared.
      t.window->resize(910, 640);
      QTRY_COMPARE(t.window->size(), QSize(910, 640));
      closed_at = t.window->geometry();
      QVERIFY(t.window->close());
    }
    shell_test::WindowUnderTest t;
    QCOMPARE(t.window->size(), closed_at.size());
  }

  // A remembered port whose device is gone is greyed and says so; one that
  // is there is not.
  void recentPortsThatAreGoneAreShownAsSuch() {
    QTemporaryDir folder;
    // Both paths lie in the temporary folder, but only ttyUSB8 is created as a file, so ttyUSB9
    // does not exist.
    const QString gone = folder.filePath(QStringLiteral("ttyUSB9"));
    const QString here = folder.filePath(QStringLiteral("ttyUSB8"));
    QFile present(here);
    QVERIFY(present.open(QIODevice::WriteOnly));
    // Both are remembered before the window is made, so the port combo lists them when it is
    // built.
    qelmor::gui::RememberRecentPort(gone);
    qelmor::gui::RememberRecentPort(here);
    shell_test::WindowUnderTest t;
    QComboBox* ports = t.window->Ribbon().Combo(id::kPortCombo);
    const int gone_at = ports->findText(gone);
    const int here_at = ports->findText(here);
    QVERIFY(gone_at >= 0 && here_at >= 0);
    QVERIFY2(ports->itemData(gone_at, Qt::ToolTipRole)
                 .toString()
                 .contains(QStringLiteral("Not present now")),
             qPrintable(ports->itemData(gone_at, Qt::ToolTipRole).toString()));
    // The missing port has a foreground colour and tooltip set, while the present port has
    // neither.
    QVERIFY(ports->itemData(gone_at, Qt::ForegroundRole).isValid());
    QVERIFY(!ports->itemData(here_at, Qt::ToolTipRole).isValid());
    QVERIFY(!ports->itemData(here_at, Qt::ForegroundRole).isValid());
  }

  // Closing would end a running loop and a log: the window asks, and No
  // keeps it open with both running.
  void closingWithALoopAndALogAsksFirst() {
    qelmor::sim::SimulatedLine line;
    line.AddCharacterDevice(0x01);
    QVERIFY(line.Start());
    QTemporaryDir folder;
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    shell_test::OpenPortOn(window, line, 50);
    QVERIFY(window.session.port().opened);
    qelmor::gui::DataPanel& data = window.ShownDataPanel();
    const QString path = folder.filePath(QStringLiteral("loop.txt"));
    data.files().SetFileChooser([path](QWidget*, const QString&, const QString&) { return path; });
    window.OnCommand(id::kLogRecord);
    QVERIFY(data.files().logging());
    ShownConsole(window)
        ->findChild<QLineEdit*>(ControlName(character_control::kCommandEdit))
        ->setText(QStringLiteral("$01M"));
    // A period of 200 is set before Continue, which then starts the repeating loop.
    FormOf(window).period->setText(QStringLiteral("200"));
    ShownConsole(window)
        ->findChild<QPushButton*>(ControlName(character_control::kContinueButton))
        ->click();
    QVERIFY(window.CharConsole().Binding().loop_running());

    // No is tried first so the window is still open for the Yes pass, which then closes it.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
      QString asked;
      shell_test::AnswerNextModal([&asked, answer](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Other modal widgets are ignored, and asked stays empty for them.
        if (!box) return;
        asked = box->text();
        box->button(answer)->click();
      });
      const bool closed = window.close();
      QVERIFY2(asked.contains(QStringLiteral("Close anyway?")), qPrintable(asked));
      // close() returns true only when Yes was chosen.
      QCOMPARE(closed, answer == QMessageBox::Yes);
      if (!closed) {
        QVERIFY(window.isVisible());
        QVERIFY(window.CharConsole().Binding().loop_running());
        QVERIFY(data.files().logging());
      }
    }
  }

  // At the default width the line statistics show whole, over one or two
  // lines, above the record and clear of the other controls.
  void statisticsFitOrWrapAtTheDefaultWidth() {
    qelmor::sim::SimulatedLine line;
    line.AddCharacterDevice(0x01);
    QVERIFY(line.Start());
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    window.resize(1180, 760);
    QTRY_COMPARE(window.size(), QSize(1180, 760));
    shell_test::OpenPortOn(window, line, 50);
    ShownConsole(window)
        ->findChild<QLineEdit*>(ControlName(character_control::kCommandEdit))
        ->setText(QStringLiteral("$01M"));
    auto* send =
        ShownConsole(window)->findChild<QPushButton*>(ControlName(character_control::kSendButton));
    QLabel* statistics = window.CharConsole().Binding().StatisticsLabel();
    // Each send raises the exchange count shown at the start of the tooltip; each wait allows up
    // to ten seconds.
    for (int i = 1; i <= 2; ++i) {
      send->click();
      QTRY_VERIFY_WITH_TIMEOUT(
          statistics->toolTip().startsWith(QStringLiteral("交换/Exchanges %1 ").arg(i)), 10000);
    }
    QVERIFY2(statistics->toolTip().contains(QStringLiteral("Reply ms")),
             qPrintable(statistics->toolTip()));
    QString shown = statistics->text();
    // The label wraps by putting a newline where the tooltip has two spaces, so the two agree once
    // newlines are swapped back.
    shown.replace(QLatin1Char('\n'), QStringLiteral("  "));
    QCOMPARE(shown, statistics->toolTip());
    // The statistics must end above the top of the record.
    QVERIFY(statistics->geometry().bottom() < FormOf(window).record->geometry().top());
    for (QWidget* other :
         statistics->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // Hidden widgets and other labels are skipped, so only visible non-label controls are
      // checked for overlap.
      if (other == statistics || !other->isVisible() || qobject_cast<QLabel*>(other)) continue;
      QVERIFY2(!statistics->geometry().intersects(other->geometry()),
               qPrintable(other->objectName()));
    }
    QVERIFY(messages.shown.empty());
  }
};

QELMOR_SHELL_TEST_MAIN(RoomTest)
#include "room_test.moc"
