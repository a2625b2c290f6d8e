// Hiding and showing the tree and switching consoles: the three views stay
// alive with their texts, the tree's width comes back, and the tree is
// refilled for the shown protocol whether it is shown or not.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "gui/consoles/my01_view.h"
#include "gui/consoles/my02_view.h"
#include "gui/library/my01_tree_view.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/frame_commands.h"
#include "gui/shell/my_splitter_wnd.h"
#include "library/library_writer.h"
#include "shell_fixture.h"
#include "sim/simulated_line.h"

namespace id = qelmor::gui::ribbon_id;
namespace frame_id = qelmor::gui::frame_id;

namespace {

qelmor::myAllpack Top(int32_t id, int32_t protocol, const std::u16string& label) {
  qelmor::myAllpack record;
  record.id = id;
  record.protocol = protocol;
  record.level = 1;
  record.label = label;
  return record;
}

QStringList TopLabels(const QTreeWidget& tree) {
  QStringList labels;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) labels << tree.topLevelItem(i)->text(0);
  return labels;
}

// Exactly one console visible, the right one, and the tree as tree_shown says.
void CheckLayout(CMainFrame& frame) {
  CmySplitterWnd& splitter = frame.Splitter();
  QWidget* shown = splitter.Console(frame.current_protocol);
  QWidget* other = splitter.Console(3 - frame.current_protocol);
  QVERIFY(shown->isVisible());
  QVERIFY(other->isHidden());
  QCOMPARE(frame.TreeView().isVisible(), splitter.tree_shown == 1);
  if (splitter.tree_shown) {
    QVERIFY(frame.TreeView().geometry().right() < shown->x());
  } else {
    QCOMPARE(shown->x(), 0);
  }
  QVERIFY(shown->geometry().right() >= splitter.width() - 2);
}

}  // namespace

class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void textsSurviveEverySequence() {
    shell_test::FrameUnderTest t;
    CMainFrame& frame = *t.frame;
    auto* char_command = frame.CharConsole().findChild<QLineEdit*>(QStringLiteral("1000"));
    auto* modbus_command = frame.ModbusConsole().findChild<QPlainTextEdit*>(QStringLiteral("1013"));
    QVERIFY(char_command && modbus_command);
    QTest::keyClicks(char_command, QStringLiteral("$01M"));
    modbus_command->setPlainText(QStringLiteral("01 03 00 00 00 01 "));

    const int commands[] = {frame_id::kTreeToggle, id::kModbusProtocol, frame_id::kTreeToggle,
                            id::kCharProtocol,     id::kCharProtocol,   frame_id::kTreeToggle,
                            id::kModbusProtocol,   id::kCharProtocol,   frame_id::kTreeToggle,
                            id::kModbusProtocol};
    for (int command : commands) {
      frame.OnCommand(command);
      QApplication::processEvents();
      CheckLayout(frame);
      QCOMPARE(char_command->text(), QStringLiteral("$01M"));
      QCOMPARE(modbus_command->toPlainText(), QStringLiteral("01 03 00 00 00 01 "));
    }
    QCOMPARE(frame.current_protocol, 2);
    QCOMPARE(frame.Splitter().tree_shown, 1);
  }

  void swapWhileTreeHiddenThenShowTree() {
    shell_test::FrameUnderTest t;
    CMainFrame& frame = *t.frame;
    frame.OnTreeToggle();
    frame.OnModbusProtocol();
    QApplication::processEvents();
    // The Modbus console alone fills the client area.
    QCOMPARE(frame.ModbusConsole().x(), 0);
    QCOMPARE(frame.ModbusConsole().width(), frame.Splitter().width());
    frame.OnTreeToggle();
    QApplication::processEvents();
    CheckLayout(frame);
    QCOMPARE(frame.TreeView().width(), frame.width() / 4);
  }

  void treeWidthComesBackAfterDrag() {
    shell_test::FrameUnderTest t;
    CMainFrame& frame = *t.frame;
    CmySplitterWnd& splitter = frame.Splitter();
    const int dragged = frame.width() / 4 + 90;
    // What a drag of the divider does.
    splitter.setSizes({dragged, splitter.width() - dragged, 0});
    emit splitter.splitterMoved(dragged, 1);
    QCOMPARE(frame.TreeView().width(), dragged);

    frame.OnTreeToggle();
    frame.OnTreeToggle();
    QApplication::processEvents();
    QCOMPARE(frame.TreeView().width(), dragged);

    // A console switch in between keeps it as well.
    frame.OnTreeToggle();
    frame.OnModbusProtocol();
    frame.OnTreeToggle();
    QApplication::processEvents();
    QCOMPARE(frame.TreeView().width(), dragged);
    frame.OnCharProtocol();
    QApplication::processEvents();
    QCOMPARE(frame.TreeView().width(), dragged);
  }

  void treeFollowsTheProtocolEvenWhenHidden() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.cfl"));
    qelmor::LibraryFile library;
    library.records = {Top(1, 1, u"char A"), Top(2, 2, u"modbus B"), Top(3, 1, u"char C")};
    std::string error;
    QVERIFY(qelmor::WriteLibraryFile(path.toStdString(), library, qelmor::StringForm::Wide, error));
    shell_test::Messages messages;
    shell_test::FrameUnderTest t;
    CMainFrame& frame = *t.frame;
    t.doc.SetFileChooser([&path](QWidget*, const QString&) { return path; });
    frame.OnCommand(id::kLoadLibrary);
    QVERIFY(t.doc.loaded);
    Cmy01TreeView& tree = frame.TreeView();
    QCOMPARE(TopLabels(tree), (QStringList{QStringLiteral("char A"), QStringLiteral("char C")}));

    // Switching to the shown protocol again refills nothing.
    tree.topLevelItem(0)->setSelected(true);
    frame.OnCharProtocol();
    QVERIFY(tree.topLevelItem(0)->isSelected());

    frame.OnTreeToggle();
    frame.OnModbusProtocol();
    QCOMPARE(TopLabels(tree), QStringList{QStringLiteral("modbus B")});
    frame.OnTreeToggle();
    QVERIFY(tree.isVisible());
    QCOMPARE(TopLabels(tree), QStringList{QStringLiteral("modbus B")});
    frame.OnCharProtocol();
    QCOMPARE(TopLabels(tree), (QStringList{QStringLiteral("char A"), QStringLiteral("char C")}));
    QVERIFY(messages.shown.empty());
  }

  void treeKeepsItsWidthWhenTheWindowGrows() {
    shell_test::FrameUnderTest t;
    CMainFrame& frame = *t.frame;
    const int before = frame.TreeView().width();
    frame.resize(frame.width() + 200, frame.height());
    QApplication::processEvents();
    QCOMPARE(frame.TreeView().width(), before);
  }

  void runningLoopGoesOnWhileItsConsoleIsHidden() {
    qelmor::sim::SimulatedLine line;
    line.AddCharacterDevice(0x01);
    QVERIFY(line.Start());
    shell_test::Messages messages;
    shell_test::FrameUnderTest t;
    CMainFrame& frame = *t.frame;
    frame.port.time1 = 100;
    frame.AddPermanentPort(shell_test::SimulatedName(line));
    frame.OnPortToggle();
    QVERIFY(frame.port.opened);

    Cmy01View& console = frame.CharConsole();
    console.findChild<QLineEdit*>(QStringLiteral("1000"))->setText(QStringLiteral("$01M"));
    console.findChild<QLineEdit*>(QStringLiteral("1007"))->setText(QStringLiteral("200"));
    console.findChild<QPushButton*>(QStringLiteral("1005"))->click();
    // The period edit is locked while the loop runs.
    auto* period = console.findChild<QLineEdit*>(QStringLiteral("1007"));
    QVERIFY(!period->isEnabled());

    frame.OnModbusProtocol();
    frame.OnTreeToggle();
    const std::size_t received = line.received_count();
    QTRY_VERIFY_WITH_TIMEOUT(line.received_count() >= received + 10, 5000);
    frame.OnCharProtocol();
    frame.OnTreeToggle();
    QVERIFY(!period->isEnabled());
    const QString record =
        console.findChild<QPlainTextEdit*>(QStringLiteral("1003"))->toPlainText();
    QVERIFY2(record.count(QStringLiteral("$01M")) >= 2, qPrintable(record));
    console.findChild<QPushButton*>(QStringLiteral("1006"))->click();
    QVERIFY(period->isEnabled());
    QVERIFY(messages.shown.empty());
  }
};

QELMOR_SHELL_TEST_MAIN(LayoutTest)
#include "layout_test.moc"
