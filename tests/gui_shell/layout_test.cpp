// SPDX-License-Identifier: GPL-3.0-or-later
// Hiding and showing the tree and switching consoles: the three views stay
// alive with their texts, the tree's width comes back, and the tree is
// refilled for the shown protocol whether it is shown or not.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "gui/consoles/character_console_view.h"
#include "gui/consoles/control_ids.h"
#include "gui/consoles/modbus_console_view.h"
#include "gui/library/library_tree_view.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/console_splitter.h"
#include "gui/shell/window_commands.h"
#include "library/library_writer.h"
#include "shell_fixture.h"
#include "sim/simulated_line.h"

namespace id = qelmor::gui::ribbon_id;
namespace window_id = qelmor::gui::window_id;
namespace character_control = qelmor::gui::character_control;
namespace modbus_control = qelmor::gui::modbus_control;
using qelmor::gui::CharacterConsoleView;
using qelmor::gui::ConsoleSplitter;
using qelmor::gui::ControlName;
using qelmor::gui::LibraryTreeView;
using qelmor::gui::MainWindow;

namespace {

// Drives the main window through tree toggles and protocol switches, and checks after each step
// that one console fills the space right of the tree, that typed texts in both consoles last, that
// a dragged tree width comes back, and that the tree holds only the current protocol's records
// with their branches kept per protocol. Records reach the window through LoadLibrary, which
// writes a temporary library file and feeds its path through the document's file chooser before
// the load command, as a user load would. CheckLayout is the shared assertion; it reads geometry,
// so callers process pending events before it. Further cases check that the tree keeps its width
// when the window grows and that a character loop keeps sending while its console is hidden.
qelmor::LibraryRecord Top(int32_t id, int32_t protocol, const std::u16string& label) {
  qelmor::LibraryRecord record;
  record.id = id;
  record.protocol = protocol;
  // Level 1 makes a top-level record; Child starts from this and overwrites the level.
  record.level = 1;
  record.label = label;
  return record;
}

// Under the record at the 1-based position `parent`.
qelmor::LibraryRecord Child(int32_t id, int32_t protocol, const std::u16string& label,
                            int32_t parent) {
  // Starting from Top sets id, protocol and label in one place, so only level and parent differ.
  qelmor::LibraryRecord record = Top(id, protocol, label);
  record.level = 2;
  record.parent = parent;
  return record;
}

// Writes `records` as a library into `dir` and loads it in the window, as
// the load button does after the file dialog.
void LoadLibrary(shell_test::WindowUnderTest& t, const QTemporaryDir& dir,
                 std::vector<qelmor::LibraryRecord> records) {
  // The file lives in the test's temporary dir and disappears with it; the fixed name lets the
  // chooser below return the same path on every load.
  const QString path = dir.filePath(QStringLiteral("library.cfl"));
  qelmor::LibraryFile library;
  library.records = std::move(records);
  std::string error;
  // A failing QVERIFY only returns from this helper, so callers check t.doc.loaded themselves.
  QVERIFY(qelmor::WriteLibraryFile(path.toStdString(), library, qelmor::StringForm::Wide, error));
  // The path is captured by value because the chooser is called after this helper returns,
  // including by later load commands in the same test.
  t.doc.SetFileChooser([path](QWidget*, const QString&) { return path; });
  // Going through OnCommand runs the same path as the ribbon's load button.
  t.window->OnCommand(id::kLoadLibrary);
}

QTreeWidgetItem* TopItem(const QTreeWidget& tree, const QString& label) {
  // Without Qt::MatchRecursive, findItems searches top-level items only, so a child with the same
  // label never matches; an absent label gives nullptr.
  const QList<QTreeWidgetItem*> found = tree.findItems(label, Qt::MatchExactly);
  return found.isEmpty() ? nullptr : found.front();
}

QStringList TopLabels(const QTreeWidget& tree) {
  QStringList labels;
  // Labels come in tree order, so comparing lists also checks order: {char A, char C} fails if the
  // two are swapped.
  for (int i = 0; i < tree.topLevelItemCount(); ++i) labels << tree.topLevelItem(i)->text(0);
  return labels;
}

// Exactly one console visible, the right one, and the tree as tree_shown says.
void CheckLayout(MainWindow& window) {
  ConsoleSplitter& splitter = window.Splitter();
  QWidget* shown = splitter.Console(window.current_protocol);
  // The other console is found by flipping between the two protocols, so the check covers exactly
  // these two consoles.
  QWidget* other = splitter.Console(window.current_protocol == qelmor::ConsoleProtocol::kModbus
                                        ? qelmor::ConsoleProtocol::kCharacter
                                        : qelmor::ConsoleProtocol::kModbus);
  QVERIFY(shown->isVisible());
  QVERIFY(other->isHidden());
  QCOMPARE(window.TreeView().isVisible(), splitter.tree_shown);
  if (splitter.tree_shown) {
    // With the tree shown it must end left of the console's x: the tree comes first and the two do
    // not overlap.
    QVERIFY(window.TreeView().geometry().right() < shown->x());
  } else {
    QCOMPARE(shown->x(), 0);
  }
  // Whichever side the tree is on, the shown console must reach within two pixels of the
  // splitter's right edge.
  QVERIFY(shown->geometry().right() >= splitter.width() - 2);
}

}  // namespace

class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void textsSurviveEverySequence() {
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    auto* char_command =
        window.CharConsole().findChild<QLineEdit*>(ControlName(character_control::kCommandEdit));
    auto* modbus_command = window.ModbusConsole().findChild<QPlainTextEdit*>(
        ControlName(modbus_control::kCommandEdit));
    QVERIFY(char_command && modbus_command);
    // keyClicks types into the character edit as a user would, while the Modbus edit is set
    // directly.
    QTest::keyClicks(char_command, QStringLiteral("$01M"));
    modbus_command->setPlainText(QStringLiteral("01 03 00 00 00 01 "));

    // Ten commands with four tree toggles, a repeated character switch and both orders of switch;
    // four toggles leave the tree shown and the last switch leaves Modbus current, as checked
    // after the loop.
    const int commands[] = {window_id::kTreeToggle, id::kModbusProtocol, window_id::kTreeToggle,
                            id::kCharProtocol,      id::kCharProtocol,   window_id::kTreeToggle,
                            id::kModbusProtocol,    id::kCharProtocol,   window_id::kTreeToggle,
                            id::kModbusProtocol};
    for (int command : commands) {
      window.OnCommand(command);
      // Layout changes land through events; without processing them CheckLayout would read the old
      // geometry.
      QApplication::processEvents();
      CheckLayout(window);
      QCOMPARE(char_command->text(), QStringLiteral("$01M"));
      QCOMPARE(modbus_command->toPlainText(), QStringLiteral("01 03 00 00 00 01 "));
    }
    QCOMPARE(window.current_protocol, qelmor::ConsoleProtocol::kModbus);
    QCOMPARE(window.Splitter().tree_shown, true);
  }

  void swapWhileTreeHiddenThenShowTree() {
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    // The tree is hidden first, so the swap to Modbus happens with no tree beside it.
    window.OnTreeToggle();
    window.OnModbusProtocol();
    QApplication::processEvents();
    // The Modbus console alone fills the client area.
    QCOMPARE(window.ModbusConsole().x(), 0);
    QCOMPARE(window.ModbusConsole().width(), window.Splitter().width());
    window.OnTreeToggle();
    QApplication::processEvents();
    CheckLayout(window);
    // With no drag, the tree comes back at a quarter of the window width, e.g. 250 px in a 1000 px
    // window.
    QCOMPARE(window.TreeView().width(), window.width() / 4);
  }

  void treeWidthComesBackAfterDrag() {
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    ConsoleSplitter& splitter = window.Splitter();
    // 90 px wider than the default quarter, so a matching width later can only come from the
    // remembered drag.
    const int dragged = window.width() / 4 + 90;
    // What a drag of the divider does.
    splitter.setSizes({dragged, splitter.width() - dragged, 0});
    // setSizes does not emit splitterMoved, so the signal is sent by hand for the window to record
    // the width; 1 is the handle after the tree, and the third size belongs to the hidden console.
    emit splitter.splitterMoved(dragged, 1);
    QCOMPARE(window.TreeView().width(), dragged);

    window.OnTreeToggle();
    window.OnTreeToggle();
    QApplication::processEvents();
    QCOMPARE(window.TreeView().width(), dragged);

    // A console switch in between keeps it as well.
    window.OnTreeToggle();
    window.OnModbusProtocol();
    window.OnTreeToggle();
    QApplication::processEvents();
    QCOMPARE(window.TreeView().width(), dragged);
    window.OnCharProtocol();
    QApplication::processEvents();
    QCOMPARE(window.TreeView().width(), dragged);
  }

  void treeFollowsTheProtocolEvenWhenHidden() {
    QTemporaryDir dir;
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    // Records 1 and 3 belong to the character protocol and record 2 to Modbus, as the label checks
    // show; the window starts on the character console.
    LoadLibrary(t, dir, {Top(1, 1, u"char A"), Top(2, 2, u"modbus B"), Top(3, 1, u"char C")});
    QVERIFY(t.doc.loaded);
    LibraryTreeView& tree = window.TreeView();
    QCOMPARE(TopLabels(tree), (QStringList{QStringLiteral("char A"), QStringLiteral("char C")}));

    // Switching to the shown protocol again refills nothing.
    tree.topLevelItem(0)->setSelected(true);
    window.OnCharProtocol();
    QVERIFY(tree.topLevelItem(0)->isSelected());

    window.OnTreeToggle();
    window.OnModbusProtocol();
    // Checked while the tree is still hidden: the switch refills it at once, not when it is next
    // shown.
    QCOMPARE(TopLabels(tree), QStringList{QStringLiteral("modbus B")});
    window.OnTreeToggle();
    QVERIFY(tree.isVisible());
    QCOMPARE(TopLabels(tree), QStringList{QStringLiteral("modbus B")});
    window.OnCharProtocol();
    QCOMPARE(TopLabels(tree), (QStringList{QStringLiteral("char A"), QStringLiteral("char C")}));
    QVERIFY(messages.shown.empty());
  }

  // Each protocol's branches stay as the user left them across switches; a
  // library loaded anew starts folded.
  void treeKeepsItsBranchesAcrossConsoleSwitches() {
    QTemporaryDir dir;
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    // Child parents are 1-based positions in this list: 1 is char A, 3 is char B and 5 is modbus
    // C.
    LoadLibrary(
        t, dir,
        {Top(1, 1, u"char A"), Child(2, 1, u"char A.1", 1), Top(3, 1, u"char B"),
         Child(4, 1, u"char B.1", 3), Top(5, 2, u"modbus C"), Child(6, 2, u"modbus C.1", 5)});
    QVERIFY(t.doc.loaded);
    LibraryTreeView& tree = window.TreeView();
    QVERIFY(TopItem(tree, QStringLiteral("char B")));
    // One child under char B shows the parent position was resolved to the right record.
    QCOMPARE(TopItem(tree, QStringLiteral("char B"))->childCount(), 1);
    TopItem(tree, QStringLiteral("char B"))->setExpanded(true);
    window.OnModbusProtocol();
    // The Modbus tree is folded on its first visit, whatever the character tree shows.
    QVERIFY(!TopItem(tree, QStringLiteral("modbus C"))->isExpanded());
    TopItem(tree, QStringLiteral("modbus C"))->setExpanded(true);
    window.OnCharProtocol();
    QVERIFY(TopItem(tree, QStringLiteral("char B"))->isExpanded());
    // Only the branch the user opened is restored; its neighbour stays folded.
    QVERIFY(!TopItem(tree, QStringLiteral("char A"))->isExpanded());
    window.OnModbusProtocol();
    QVERIFY(TopItem(tree, QStringLiteral("modbus C"))->isExpanded());

    window.OnCommand(id::kCloseLibrary);
    // The chooser set by LoadLibrary still returns the same file, so this reload reads the same
    // records and must start folded although modbus C was open.
    window.OnCommand(id::kLoadLibrary);
    QVERIFY(!TopItem(tree, QStringLiteral("modbus C"))->isExpanded());
    QVERIFY(messages.shown.empty());
  }

  void treeKeepsItsWidthWhenTheWindowGrows() {
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    const int before = window.TreeView().width();
    // The extra 200 px must go to the console, not the tree.
    window.resize(window.width() + 200, window.height());
    QApplication::processEvents();
    QCOMPARE(window.TreeView().width(), before);
  }

  void runningLoopGoesOnWhileItsConsoleIsHidden() {
    qelmor::sim::SimulatedLine line;
    line.AddCharacterDevice(0x01);
    QVERIFY(line.Start());
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    window.session.port().first_wait_ms = 100;
    window.AddPermanentPort(shell_test::SimulatedName(line));
    window.OnPortToggle();
    // The open runs asynchronously; QTRY polls until PortOpening turns false.
    QTRY_VERIFY(!window.PortOpening());
    QVERIFY(window.session.port().opened);

    CharacterConsoleView& console = window.CharConsole();
    console.findChild<QLineEdit*>(ControlName(character_control::kCommandEdit))
        ->setText(QStringLiteral("$01M"));
    console.findChild<QLineEdit*>(ControlName(character_control::kPeriodEdit))
        ->setText(QStringLiteral("200"));
    // The loop sends $01M every 200 ms once the continue button is clicked.
    console.findChild<QPushButton*>(ControlName(character_control::kContinueButton))->click();
    // The period edit is locked while the loop runs.
    auto* period = console.findChild<QLineEdit*>(ControlName(character_control::kPeriodEdit));
    QVERIFY(!period->isEnabled());

    window.OnModbusProtocol();
    window.OnTreeToggle();
    // The count is taken after the console is hidden, so the ten further exchanges, about 2 s at
    // 200 ms, happen while it is out of view.
    const std::size_t received = line.received_count();
    QTRY_VERIFY_WITH_TIMEOUT(line.received_count() >= received + 10, 5000);
    window.OnCharProtocol();
    window.OnTreeToggle();
    // A period edit still locked after coming back shows the switches did not stop the loop.
    QVERIFY(!period->isEnabled());
    // The outcome of the exchange on the line comes a little after its bytes.
    auto* record = console.findChild<QPlainTextEdit*>(ControlName(character_control::kRecordEdit));
    // The record text is printed on failure; at least two $01M entries show exchanges completed,
    // not just bytes sent.
    QTRY_VERIFY2_WITH_TIMEOUT(record->toPlainText().count(QStringLiteral("$01M")) >= 2,
                              qPrintable(record->toPlainText()), 5000);
    console.findChild<QPushButton*>(ControlName(character_control::kStopButton))->click();
    // Stop ends the loop and unlocks the period edit again.
    QVERIFY(period->isEnabled());
    QVERIFY(messages.shown.empty());
  }
};

QELMOR_SHELL_TEST_MAIN(LayoutTest)
#include "layout_test.moc"
