// Start-up through the application object: one window, its title, the
// layout of the client area and the ribbon's initial states.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>

#include "gui/consoles/my01_view.h"
#include "gui/consoles/my02_view.h"
#include "gui/library/my01_tree_view.h"
#include "gui/ribbon/my_ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/my_splitter_wnd.h"
#include "shell_fixture.h"

namespace id = qelmor::gui::ribbon_id;

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void startsOneWindowInItsInitialState() {
    auto* app = qobject_cast<CqelmorApp*>(qApp);
    QVERIFY(app);
    QVERIFY(app->InitInstance(false));
    CMainFrame* frame = app->MainFrame();
    QVERIFY(frame);
    QVERIFY(QTest::qWaitForWindowExposed(frame));

    int shown_windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) shown_windows += w->isVisible() ? 1 : 0;
    QCOMPARE(shown_windows, 1);
    QCOMPARE(frame->windowTitle(), QStringLiteral("串口助手/Serial port assistant"));
    QVERIFY(frame->findChild<QMenuBar*>() == nullptr);
    QVERIFY(frame->findChild<QStatusBar*>() == nullptr);
    QCOMPARE(frame->menuWidget(), &frame->Ribbon());

    // Tree a quarter of the client width, character console beside it.
    CmySplitterWnd& splitter = frame->Splitter();
    QCOMPARE(frame->centralWidget(), &splitter);
    QCOMPARE(splitter.tree_shown, 1);
    QCOMPARE(frame->current_protocol, 1);
    QVERIFY(frame->TreeView().isVisible());
    QVERIFY(frame->CharConsole().isVisible());
    QVERIFY(frame->ModbusConsole().isHidden());
    QCOMPARE(frame->ModbusConsole().parentWidget(), &splitter);
    QCOMPARE(frame->TreeView().width(), frame->width() / 4);
    QVERIFY(frame->TreeView().x() < frame->CharConsole().x());

    // The document knows its frame and its three views.
    QCOMPARE(app->Document()->FindView<Cmy01TreeView>(), &frame->TreeView());
    QCOMPARE(app->Document()->FindView<Cmy02View>(), &frame->ModbusConsole());

    CMyRibbonBar& ribbon = frame->Ribbon();
    QCOMPARE(ribbon.SlaveEdit()->text(), QStringLiteral("01"));
    QCOMPARE(frame->TreeView().slave_address, 1);
    QComboBox* ports = ribbon.Combo(id::kPortCombo);
    QCOMPARE(ports->count(), 99);
    QCOMPARE(ports->itemText(0), QStringLiteral("COM1"));
    QCOMPARE(ports->itemText(98), QStringLiteral("COM99"));
    QCOMPARE(ports->currentIndex(), 0);
    QCOMPARE(ribbon.Combo(id::kBaudCombo)->currentText(), QStringLiteral("9600"));
    QCOMPARE(ribbon.Combo(id::kParityCombo)->currentText(), QStringLiteral("无校验：N"));
    QCOMPARE(ribbon.Combo(id::kDataBitsCombo)->currentText(), QStringLiteral("8位"));
    QCOMPARE(ribbon.Combo(id::kStopBitsCombo)->currentText(), QStringLiteral("1位"));
    QCOMPARE(ribbon.Button(id::kPortToggle)->text(), QStringLiteral("打开/ON"));
    QCOMPARE(ribbon.LargeImage(id::kPortToggle), 7);
    QCOMPARE(ribbon.SmallImage(id::kPortScan), 2);
    for (int combo : {id::kPortCombo, id::kBaudCombo, id::kParityCombo, id::kDataBitsCombo,
                      id::kStopBitsCombo}) {
      QVERIFY(ribbon.Combo(combo)->isEnabled());
    }
    QVERIFY(ribbon.Button(id::kPortScan)->isEnabled());
    QVERIFY(ribbon.Button(id::kSearchAddress)->isEnabled());

    // First start: the default look, written back, no radio mark.
    QCOMPARE(app->app_look, 210u);
    QCOMPARE(shell_test::LookSettings().value(QStringLiteral("Workspace/ApplicationLook")).toInt(),
             210);
    for (unsigned look = 215; look <= 219; ++look) QVERIFY(!ribbon.LookAction(look)->isChecked());

    // The port's read timing starts at its defaults.
    QCOMPARE(frame->port.time1, 200);
    QCOMPARE(frame->port.time2, 18);
    QCOMPARE(frame->port.max_num, 250);
    QCOMPARE(frame->port.show_i, 0);

    // Closing asks nothing.
    shell_test::Messages messages;
    QVERIFY(frame->close());
    QVERIFY(messages.shown.empty());
  }
};

QELMOR_SHELL_TEST_MAIN(StartupTest)
#include "startup_test.moc"
