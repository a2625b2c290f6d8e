// SPDX-License-Identifier: GPL-3.0-or-later
// The accelerators work wherever the focus is in the main window, line edits
// included (Ctrl+A switches the console instead of selecting all), and stay
// out of modal dialogs.

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "gui/consoles/character_console_view.h"
#include "gui/consoles/control_ids.h"
#include "gui/consoles/modbus_console_view.h"
#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/console_splitter.h"
#include "gui/shell/read_timing_dialog.h"
#include "shell_fixture.h"
#include "sim/simulated_line.h"

namespace id = qelmor::gui::ribbon_id;
namespace character_control = qelmor::gui::character_control;
namespace modbus_control = qelmor::gui::modbus_control;
using qelmor::gui::ControlName;
using qelmor::gui::MainWindow;
using qelmor::gui::ReadTimingDialog;

class AcceleratorTest : public QObject {
  Q_OBJECT

 private:
  // Focus in the character console's command edit, text selected nowhere.
  static QLineEdit* FocusCommandEdit(MainWindow& window) {
    auto* edit =
        window.CharConsole().findChild<QLineEdit*>(ControlName(character_control::kCommandEdit));
    edit->setText(QStringLiteral("$01M"));
    edit->deselect();
    edit->setFocus();
    QApplication::processEvents();
    return edit;
  }

  static void Press(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key, Qt::ControlModifier);
  }

 private slots:
  void everyKeyWorksFromALineEdit() {
    qelmor::sim::SimulatedLine line;
    line.AddCharacterDevice(0x01);
    QVERIFY(line.Start());
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    window.session.port().first_wait_ms = 100;
    window.AddPermanentPort(shell_test::SimulatedName(line));
    QLineEdit* edit = FocusCommandEdit(window);

    // Ctrl+A with the character console shown changes nothing, selects nothing.
    Press(Qt::Key_A);
    QCOMPARE(window.current_protocol, qelmor::ConsoleProtocol::kCharacter);
    QVERIFY(!edit->hasSelectedText());

    // Ctrl+M, then Ctrl+A from the Modbus console's edit.
    Press(Qt::Key_M);
    QCOMPARE(window.current_protocol, qelmor::ConsoleProtocol::kModbus);
    QVERIFY(window.CharConsole().isHidden());
    auto* modbus_edit = window.ModbusConsole().findChild<QPlainTextEdit*>(
        ControlName(modbus_control::kCommandEdit));
    modbus_edit->setPlainText(QStringLiteral("01 03 "));
    modbus_edit->setFocus();
    QApplication::processEvents();
    Press(Qt::Key_A);
    QCOMPARE(window.current_protocol, qelmor::ConsoleProtocol::kCharacter);
    QVERIFY(!modbus_edit->textCursor().hasSelection());
    edit = FocusCommandEdit(window);
    Press(Qt::Key_A);
    QVERIFY(!edit->hasSelectedText());
    QCOMPARE(edit->text(), QStringLiteral("$01M"));

    // Ctrl+H hides and shows the tree.
    Press(Qt::Key_H);
    QCOMPARE(window.Splitter().tree_shown, false);
    edit = FocusCommandEdit(window);
    Press(Qt::Key_H);
    QCOMPARE(window.Splitter().tree_shown, true);

    // Ctrl+S with the port closed says so; Ctrl+O opens, Ctrl+S then searches.
    edit = FocusCommandEdit(window);
    Press(Qt::Key_S);
    QCOMPARE(messages.Count(QStringLiteral("串口没有打开/Serial port not open")), 1);
    Press(Qt::Key_O);
    QTRY_VERIFY(!window.PortOpening());
    QVERIFY(window.session.port().opened);
    Press(Qt::Key_S);
    QVERIFY(window.SearchTimer().isActive());
    QTRY_VERIFY_WITH_TIMEOUT(window.Search().idle(), 10000);
    QCOMPARE(window.Ribbon().SlaveEdit()->text(), QStringLiteral("01"));
    edit = FocusCommandEdit(window);
    Press(Qt::Key_O);
    QVERIFY(!window.session.port().opened);

    // Ctrl+L asks for a library file; Ctrl+P closes the loaded one.
    int asked = 0;
    t.doc.SetFileChooser([&asked](QWidget*, const QString&) {
      ++asked;
      return QString();
    });
    Press(Qt::Key_L);
    QCOMPARE(asked, 1);
    t.doc.loaded = true;
    Press(Qt::Key_P);
    QVERIFY(!t.doc.loaded);

    // Ctrl+Y opens the advanced settings, whose edits keep their own Ctrl+A.
    bool opened = false;
    shell_test::AnswerNextModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<ReadTimingDialog*>(modal);
      QVERIFY(dialog);
      opened = true;
      QLineEdit* first_wait_ms = dialog->FirstWaitEdit();
      first_wait_ms->setFocus();
      first_wait_ms->deselect();
      QTest::keyClick(first_wait_ms, Qt::Key_A, Qt::ControlModifier);
      QVERIFY(first_wait_ms->hasSelectedText());
      QTest::keyClick(first_wait_ms, Qt::Key_M, Qt::ControlModifier);
      QCOMPARE(window.current_protocol, qelmor::ConsoleProtocol::kCharacter);
    });
    edit = FocusCommandEdit(window);
    Press(Qt::Key_Y);
    QVERIFY(opened);
  }

  void keysFromTheRibbonEditAndCombo() {
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    QLineEdit* slave = window.Ribbon().SlaveEdit();
    slave->setFocus();
    QApplication::processEvents();
    QTest::keyClick(slave, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(window.current_protocol, qelmor::ConsoleProtocol::kModbus);
    QTest::keyClick(slave, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(window.current_protocol, qelmor::ConsoleProtocol::kCharacter);
    QVERIFY(!slave->hasSelectedText());
    QComboBox* baud = window.Ribbon().Combo(id::kBaudCombo);
    baud->setFocus();
    QTest::keyClick(baud, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(window.Splitter().tree_shown, false);
  }

  void searchKeyCancelsARunningSearch() {
    qelmor::sim::SimulatedLine line;  // no device: every probe misses
    QVERIFY(line.Start());
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    shell_test::OpenPortOn(window, line, 100);
    window.OnCommand(id::kSearchAddress);
    QVERIFY(!window.Search().idle());
    QVERIFY(window.Ribbon().Button(id::kSearchAddress)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(window.Search().counter() >= 2, 5000);
    // Ctrl+S is the search button: pressed again, it cancels.
    FocusCommandEdit(window);
    Press(Qt::Key_S);
    QVERIFY(window.Search().idle());
    QVERIFY(!window.SearchTimer().isActive());
    QCOMPARE(messages.Count(QStringLiteral("搜索已取消/Search cancelled")), 1);

    // Closing the port ends a search with its message.
    window.OnCommand(id::kSearchAddress);
    QVERIFY(!window.Search().idle());
    window.OnPortToggle();
    QTRY_VERIFY(!window.PortOpening());
    QTRY_VERIFY_WITH_TIMEOUT(window.Search().idle(), 5000);
    QVERIFY(!window.SearchTimer().isActive());
    QCOMPARE(messages.Count(QStringLiteral("串口没有打开/Serial port not open")), 1);
    QCOMPARE(messages.shown.size(), std::size_t{2});
  }
};

QELMOR_SHELL_TEST_MAIN(AcceleratorTest)
#include "accelerator_test.moc"
