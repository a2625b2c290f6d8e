// SPDX-License-Identifier: GPL-3.0-or-later
// "扫描从站/Scan slaves" over simulated slaves on several settings of one
// line: devices listed as they come while the window stays live, one click
// applying a device's id and line to the ribbon and the port, Esc cancelling
// a scan before it closes the dialog, and bad lists named. Character modules
// found by $AAM across rates and frames, each listed with its line.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/slave_scan_dialog.h"
#include "shell_fixture.h"
#include "sim/simulated_line.h"

namespace id = qelmor::gui::ribbon_id;
using qelmor::gui::MainWindow;
using qelmor::gui::SlaveScanDialog;
using qelmor::sim::DeviceLine;
using qelmor::sim::LineParity;

class SlaveScanDialogTest : public QObject {
  Q_OBJECT

  // The window's port open on a paced line with slave 3 at 9600 8N1 and
  // slave 7 at 19200 8O1, and the dialog open from the ribbon.
  struct Scene {
    Scene() {
      line.set_pace(true);
      line.AddModbusDevice(3).set_line(DeviceLine{9600, LineParity::kNone, 1});
      line.AddModbusDevice(7).set_line(DeviceLine{19200, LineParity::kOdd, 1});
      line.Start();
      shell_test::OpenPortOn(*w.window, line, 200);
      w.window->OnCommand(id::kScanSlaves);
      dialog = w.window->findChild<SlaveScanDialog*>();
    }
    qelmor::sim::SimulatedLine line;
    shell_test::WindowUnderTest w;
    SlaveScanDialog* dialog = nullptr;
  };

 private slots:
  void listsDevicesAsTheyComeAndAppliesOne() {
    Scene scene;
    SlaveScanDialog* dialog = scene.dialog;
    QVERIFY(dialog);
    QVERIFY(scene.w.window->session.port().opened);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("扫描从站/Scan slaves"));
    dialog->IdsEdit()->setText(QStringLiteral("1-8"));
    dialog->BaudsEdit()->setText(QStringLiteral("9600,19200"));
    dialog->FormatsEdit()->setText(QStringLiteral("8N1,8O1"));
    dialog->TimeoutBox()->setValue(20);
    QTest::mouseClick(dialog->StartButton(), Qt::LeftButton);
    QVERIFY(dialog->running());
    QCOMPARE(dialog->Progress()->maximum(), 32);
    // The window goes on painting and taking events while the worker scans.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->Progress()->value() > 0, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->running(), 60000);
    QTreeWidget* list = dialog->FoundList();
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("3"));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("9600"));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("8N1"));
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("7"));
    QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("8O1"));
    QVERIFY(dialog->Status()->text().contains(QStringLiteral("找到/Found: 2")));
    QCOMPARE(dialog->Progress()->value(), 32);

    list->setCurrentItem(list->topLevelItem(1));
    QVERIFY(dialog->ApplyButton()->isEnabled());
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    MainWindow& window = *scene.w.window;
    QCOMPARE(window.Ribbon().SlaveEdit()->text(), QStringLiteral("07"));
    QCOMPARE(window.Ribbon().Combo(id::kBaudCombo)->currentText(), QStringLiteral("19200"));
    QCOMPARE(window.Ribbon().Combo(id::kParityCombo)->currentIndex(), 1);
    QCOMPARE(window.Ribbon().Combo(id::kStopBitsCombo)->currentIndex(), 0);
    // Open again on the device's line.
    QTRY_VERIFY_WITH_TIMEOUT(!window.PortOpening(), 10000);
    QVERIFY(window.session.port().opened);
  }

  void escCancelsTheScanThenClosesTheDialog() {
    Scene scene;
    SlaveScanDialog* dialog = scene.dialog;
    QVERIFY(dialog);
    dialog->BaudsEdit()->setText(QStringLiteral("9600,19200,38400"));
    dialog->TimeoutBox()->setValue(50);
    dialog->Start();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->Progress()->value() > 0, 30000);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->running(), 10000);
    QVERIFY(dialog->Status()->text().contains(QStringLiteral("已取消/Cancelled")));
    QVERIFY(dialog->Progress()->value() < dialog->Progress()->maximum());
    QVERIFY(dialog->IdsEdit()->isEnabled());
    // The port is the window's again, on its own line.
    QVERIFY(scene.w.window->session.port().opened);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(scene.w.window->findChild<SlaveScanDialog*>() == nullptr);
  }

  void findsCharacterModulesAcrossRatesAndFrames() {
    qelmor::sim::SimulatedLine line;
    line.set_pace(true);
    line.AddCharacterDevice(0x05, "7017").set_line(DeviceLine{19200, LineParity::kNone, 1});
    line.AddCharacterDevice(0x0A, "7060").set_line(DeviceLine{9600, LineParity::kOdd, 1});
    line.Start();
    shell_test::WindowUnderTest w;
    shell_test::OpenPortOn(*w.window, line, 200);
    w.window->OnCommand(id::kScanSlaves);
    auto* dialog = w.window->findChild<SlaveScanDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->KindCombo()->accessibleName(), QStringLiteral("查找/Look for"));
    dialog->KindCombo()->setCurrentIndex(1);
    // Modules have no slave id or register to read.
    QVERIFY(!dialog->IdsEdit()->isEnabled());
    QVERIFY(dialog->BaudsEdit()->isEnabled());
    dialog->IdsEdit()->setText(QStringLiteral("not ids"));  // not read
    dialog->BaudsEdit()->setText(QStringLiteral("9600,19200"));
    dialog->FormatsEdit()->setText(QStringLiteral("8N1,8O1"));
    dialog->TimeoutBox()->setValue(20);
    QTest::mouseClick(dialog->StartButton(), Qt::LeftButton);
    QVERIFY(dialog->running());
    QVERIFY(!dialog->KindCombo()->isEnabled());
    QCOMPARE(dialog->Progress()->maximum(), 4 * 256);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->running(), 120000);
    QTreeWidget* list = dialog->FoundList();
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("05"));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("19200"));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("8N1"));
    QCOMPARE(list->topLevelItem(0)->text(5), QStringLiteral("7017"));
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("0A"));
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("9600"));
    QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("8O1"));
    QCOMPARE(list->topLevelItem(1)->text(5), QStringLiteral("7060"));
    QCOMPARE(dialog->Progress()->value(), 4 * 256);
    QVERIFY(dialog->Status()->text().contains(QStringLiteral("找到/Found: 2")));

    // Apply puts the module's line on the ribbon; the slave id stays.
    MainWindow& window = *w.window;
    const QString slave = window.Ribbon().SlaveEdit()->text();
    list->setCurrentItem(list->topLevelItem(1));
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    QCOMPARE(window.Ribbon().SlaveEdit()->text(), slave);
    QCOMPARE(window.Ribbon().Combo(id::kBaudCombo)->currentText(), QStringLiteral("9600"));
    QCOMPARE(window.Ribbon().Combo(id::kParityCombo)->currentIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!window.PortOpening(), 10000);
    QVERIFY(window.session.port().opened);

    // Esc cancels a module search too, and the window's port is its own again.
    dialog->Start();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->Progress()->value() > 0, 30000);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->running(), 10000);
    QVERIFY(dialog->Status()->text().contains(QStringLiteral("已取消/Cancelled")));
    QVERIFY(dialog->isVisible());
    QVERIFY(window.session.port().opened);
  }

  void namesABadListOrAClosedPort() {
    Scene scene;
    SlaveScanDialog* dialog = scene.dialog;
    QVERIFY(dialog);
    dialog->IdsEdit()->setText(QStringLiteral("0-5"));
    dialog->Start();
    QVERIFY(!dialog->running());
    QVERIFY(dialog->Status()->text().contains(QStringLiteral("\"0-5\" 超出范围")));
    dialog->IdsEdit()->setText(QStringLiteral("1"));
    dialog->FormatsEdit()->setText(QStringLiteral("8N1,7E1"));
    dialog->Start();
    QVERIFY(!dialog->running());
    QVERIFY(dialog->Status()->text().contains(QStringLiteral("\"7E1\"")));
    dialog->FormatsEdit()->setText(QStringLiteral("8N1"));
    scene.w.window->OnPortToggle();
    QVERIFY(!scene.w.window->session.port().opened);
    dialog->Start();
    QVERIFY(!dialog->running());
    QCOMPARE(dialog->Status()->text(), QStringLiteral("串口没有打开/Serial port not open"));
  }
};

QELMOR_SHELL_TEST_MAIN(SlaveScanDialogTest)
#include "slave_scan_dialog_test.moc"
