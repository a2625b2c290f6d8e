// SPDX-License-Identifier: GPL-3.0-or-later
// The demo from end to end, as a user walks through it: the simulated line
// selected, the port opened, the demo library loaded, the address search, a
// character exchange and a Modbus exchange prepared from the tree, the tree
// hidden, the about dialog and the advanced settings. With
// QELMOR_SCREENSHOT_DIR set it also saves a PNG of every state there
// (scripts/screenshot runs it that way under Xvfb).

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "gui/about/about_dialog.h"
#include "gui/consoles/character_console_view.h"
#include "gui/consoles/control_ids.h"
#include "gui/consoles/modbus_console_view.h"
#include "gui/data/data_panel.h"
#include "gui/data/record_files.h"
#include "gui/library/library_tree_view.h"
#include "gui/ribbon/ribbon_application_button.h"
#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/read_timing_dialog.h"
#include "send_and_wait.h"
#include "shell_fixture.h"

namespace id = qelmor::gui::ribbon_id;
namespace character_control = qelmor::gui::character_control;
namespace modbus_control = qelmor::gui::modbus_control;
using qelmor::app::Application;
using qelmor::gui::AboutDialog;
using qelmor::gui::CharacterConsoleView;
using qelmor::gui::ControlName;
using qelmor::gui::MainWindow;
using qelmor::gui::ModbusConsoleView;
using qelmor::gui::ReadTimingDialog;
using qelmor::gui::RibbonBar;

namespace {

// The window, with a dialog drawn over it where it stands on the screen.
void SaveShot(const QString& name, QWidget* window, QWidget* dialog = nullptr) {
  const QString dir = qEnvironmentVariable("QELMOR_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QApplication::processEvents();
  QPixmap shot = window->grab();
  if (dialog != nullptr) {
    QPainter painter(&shot);
    QPoint at = dialog->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0));
    // A dialog not yet placed over its owner goes to the middle.
    if (!QRect(QPoint(0, 0), shot.size()).contains(QRect(at, dialog->size()))) {
      at = QPoint((shot.width() - dialog->width()) / 2, (shot.height() - dialog->height()) / 2);
    }
    const QPixmap over = dialog->grab();
    painter.fillRect(QRect(at, over.size()).adjusted(-1, -1, 1, 1), Qt::darkGray);
    painter.drawPixmap(at, over);
  }
  QDir().mkpath(dir);
  QVERIFY(shot.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

void DoubleClickItem(QTreeWidget& tree, const QString& label) {
  const QList<QTreeWidgetItem*> found =
      tree.findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
  QVERIFY2(!found.isEmpty(), qPrintable(label));
  QTreeWidgetItem* item = found.front();
  for (QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent())
    up->setExpanded(true);
  tree.scrollToItem(item);
  tree.setCurrentItem(item);
  const QPoint at = tree.visualItemRect(item).center();
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

class DemoTourTest : public QObject {
  Q_OBJECT

 private slots:
  void tour() {
    auto* app = qobject_cast<Application*>(qApp);
    QVERIFY(app->InitInstance(true));
    MainWindow& window = *app->Window();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    RibbonBar& ribbon = window.Ribbon();
    QVERIFY(ribbon.Combo(id::kPortCombo)
                ->currentText()
                .startsWith(QStringLiteral("模拟设备/Simulated device (pts/")));
    SaveShot(QStringLiteral("start"), &window);

    // Open the simulated line and load the demo library from the file dialog.
    ribbon.Button(id::kPortToggle)->click();
    QTRY_VERIFY(!window.PortOpening());
    QVERIFY(window.session.port().opened);
    const QString demo_library = QDir(QStringLiteral(QELMOR_DEMO_LIBRARY_DIR))
                                     .filePath(QStringLiteral("demo.cfl"));
    QVERIFY2(QFileInfo::exists(demo_library), qPrintable(demo_library));
    shell_test::AnswerNextModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      // Typed into the name box, as a user would: selectFile() leaves that box
      // alone once it has the focus, which it may take before this runs.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(name);
      name->setText(demo_library);
      QCOMPARE(dialog->selectedFiles(), QStringList{demo_library});
      static_cast<QDialog*>(dialog)->accept();
    });
    ribbon.Button(id::kLoadLibrary)->click();
    QVERIFY(app->Document()->loaded);

    // The search finds the module at 01 and shows its answer.
    window.session.port().first_wait_ms = 100;
    QString found;
    shell_test::AnswerNextModal(
        [&](QWidget* modal) {
          auto* box = qobject_cast<QMessageBox*>(modal);
          QVERIFY(box);
          found = box->text();
          SaveShot(QStringLiteral("address-search"), &window, box);
        },
        15000);
    ribbon.Button(id::kSearchAddress)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!found.isEmpty(), 15000);
    QVERIFY2(found.startsWith(QStringLiteral("!017017")), qPrintable(found));
    QCOMPARE(ribbon.SlaveEdit()->text(), QStringLiteral("01"));

    // A character command from the tree, sent.
    DoubleClickItem(window.TreeView(), QStringLiteral("读模块名/Read module name"));
    CharacterConsoleView& char_console = window.CharConsole();
    QCOMPARE(
        char_console.findChild<QLineEdit*>(ControlName(character_control::kCommandEdit))->text(),
        QStringLiteral("$01M"));
    QVERIFY(SendAndWait(
        char_console.findChild<QPushButton*>(ControlName(character_control::kSendButton))));
    QVERIFY(char_console.findChild<QLineEdit*>(ControlName(character_control::kResponseEdit))
                ->text()
                .startsWith(QStringLiteral("!017017")));
    SaveShot(QStringLiteral("character-console"), &window);

    // The Modbus console: holding registers read and shown in HEX.
    QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(window.current_protocol, qelmor::ConsoleProtocol::kModbus);
    DoubleClickItem(window.TreeView(),
                    QStringLiteral("读保持寄存器 0-3 (HEX)/Read holding registers 0-3 (HEX)"));
    ModbusConsoleView& modbus_console = window.ModbusConsole();
    QVERIFY(modbus_console.findChild<QPlainTextEdit*>(ControlName(modbus_control::kCommandEdit))
                ->toPlainText()
                .startsWith(QStringLiteral("01 03 00 00 00 04 ")));
    QVERIFY(SendAndWait(
        modbus_console.findChild<QPushButton*>(ControlName(modbus_control::kSendButton))));
    QVERIFY(!modbus_console.findChild<QPlainTextEdit*>(ControlName(modbus_control::kResponseEdit))
                 ->toPlainText()
                 .isEmpty());
    SaveShot(QStringLiteral("modbus-console"), &window);

    QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
    QVERIFY(window.TreeView().isHidden());
    SaveShot(QStringLiteral("tree-hidden"), &window);
    QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);

    bool about = false;
    shell_test::AnswerNextModal([&](QWidget* modal) {
      about = qobject_cast<AboutDialog*>(modal) != nullptr;
      SaveShot(QStringLiteral("about"), &window, modal);
    });
    QTest::mouseClick(ribbon.ApplicationButton(), Qt::LeftButton);
    QVERIFY(about);

    bool timing_dialog_shown = false;
    shell_test::AnswerNextModal([&](QWidget* modal) {
      timing_dialog_shown = qobject_cast<ReadTimingDialog*>(modal) != nullptr;
      SaveShot(QStringLiteral("advanced-settings"), &window, modal);
    });
    QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(timing_dialog_shown);

    // A loop with its log and chart running, from a roomy window to the
    // smallest: the ribbon's panels shrink from the right, the form closes
    // up and the record keeps its lines.
    QTemporaryDir log_folder;
    qelmor::gui::DataPanel& data = window.ShownDataPanel();
    const QString log_path = log_folder.filePath(QStringLiteral("loop.csv"));
    data.files().SetFileChooser(
        [log_path](QWidget*, const QString&, const QString&) { return log_path; });
    window.OnCommand(id::kLogRecord);
    QVERIFY(data.files().logging());
    window.OnCommand(id::kShowChart);
    char_console.findChild<QLineEdit*>(ControlName(character_control::kPeriodEdit))
        ->setText(QStringLiteral("200"));
    char_console.findChild<QPushButton*>(ControlName(character_control::kContinueButton))->click();
    QVERIFY(char_console.Binding().loop_running());
    auto* record =
        char_console.findChild<QPlainTextEdit*>(ControlName(character_control::kRecordEdit));
    QTRY_VERIFY_WITH_TIMEOUT(record->blockCount() >= 12, 30000);
    for (const QSize size :
         {QSize(1400, 900), QSize(1024, 700), QSize(800, 600), QSize(640, 480)}) {
      window.resize(size);
      QTRY_COMPARE(window.size(), size);
      SaveShot(QStringLiteral("window-%1x%2").arg(size.width()).arg(size.height()), &window);
    }
    char_console.findChild<QPushButton*>(ControlName(character_control::kStopButton))->click();
    window.OnCommand(id::kLogRecord);
    window.OnCommand(id::kShowChart);
    QVERIFY(!data.files().logging());
    window.resize(1180, 760);

    // One look of each family.
    const struct {
      unsigned look;
      const char* name;
    } looks[] = {{205, "look-windows-2000"},     {207, "look-windows-xp"},
                 {208, "look-office-2003"},      {210, "look-visual-studio-2008"},
                 {215, "look-office-2007-blue"}, {216, "look-office-2007-black"},
                 {219, "look-windows-7"}};
    for (const auto& look : looks) {
      window.OnCommand(static_cast<int>(look.look));
      SaveShot(QString::fromLatin1(look.name), &window);
    }

    ribbon.Button(id::kPortToggle)->click();

    QTRY_VERIFY(!window.PortOpening());
    QVERIFY(!window.session.port().opened);
    QVERIFY(window.close());
  }
};

QELMOR_SHELL_TEST_MAIN(DemoTourTest)
#include "demo_tour_test.moc"
