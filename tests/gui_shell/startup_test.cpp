// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up through the application object: one window, its title, the
// layout of the client area and the ribbon's initial states.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>

#include "gui/consoles/character_console_view.h"
#include "gui/consoles/modbus_console_view.h"
#include "gui/library/library_tree_view.h"
#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/console_splitter.h"
#include "shell_fixture.h"

namespace id = qelmor::gui::ribbon_id;
using qelmor::app::Application;
using qelmor::gui::ConsoleSplitter;
using qelmor::gui::LibraryTreeView;
using qelmor::gui::MainWindow;
using qelmor::gui::ModbusConsoleView;
using qelmor::gui::RibbonBar;

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  // This single case starts the application the way the program does, then checks the one window
  // it shows, the client layout, the ribbon's initial values, the port timing defaults, and that
  // closing raises no box.
  void startsOneWindowInItsInitialState() {
    // qobject_cast yields null unless the running application object really is an Application,
    // which the QVERIFY catches before anything is dereferenced.
    auto* app = qobject_cast<Application*>(qApp);
    QVERIFY(app);
    QVERIFY(app->InitInstance(false));
    MainWindow* window = app->Window();
    QVERIFY(window);
    // Waiting for exposure makes sure the window is laid out, so the visibility and geometry
    // checks below see real sizes.
    QVERIFY(QTest::qWaitForWindowExposed(window));

    int shown_windows = 0;
    // The test counts visible top-level widgets rather than all of them, so hidden helper widgets
    // do not count. Exactly one must be visible.
    for (QWidget* w : QApplication::topLevelWidgets()) shown_windows += w->isVisible() ? 1 : 0;
    QCOMPARE(shown_windows, 1);
    QCOMPARE(window->windowTitle(), QStringLiteral("串口助手/Serial port assistant"));
    // There is no menu bar or status bar. The ribbon occupies the menu-widget slot instead.
    QVERIFY(window->findChild<QMenuBar*>() == nullptr);
    QVERIFY(window->findChild<QStatusBar*>() == nullptr);
    QCOMPARE(window->menuWidget(), &window->Ribbon());

    // Tree a quarter of the client width, character console beside it.
    ConsoleSplitter& splitter = window->Splitter();
    QCOMPARE(window->centralWidget(), &splitter);
    QCOMPARE(splitter.tree_shown, true);
    QCOMPARE(window->current_protocol, qelmor::ConsoleProtocol::kCharacter);
    QVERIFY(window->TreeView().isVisible());
    QVERIFY(window->CharConsole().isVisible());
    QVERIFY(window->ModbusConsole().isHidden());
    QCOMPARE(window->ModbusConsole().parentWidget(), &splitter);
    // Integer division sets the width: a 1201-pixel window expects a 300-pixel tree.
    QCOMPARE(window->TreeView().width(), window->width() / 4);
    QVERIFY(window->TreeView().x() < window->CharConsole().x());

    // The document knows its window and its three views.
    QCOMPARE(app->Document()->FindView<LibraryTreeView>(), &window->TreeView());
    QCOMPARE(app->Document()->FindView<ModbusConsoleView>(), &window->ModbusConsole());

    RibbonBar& ribbon = window->Ribbon();
    QCOMPARE(ribbon.SlaveEdit()->text(), QStringLiteral("01"));
    QCOMPARE(window->TreeView().slave_address, 1);
    // The port list is filled with COM1 to COM99, with the first one selected, even though no port
    // has been scanned yet.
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
    QCOMPARE(window->session.port().first_wait_ms, 200);
    QCOMPARE(window->session.port().poll_interval_ms, 18);
    QCOMPARE(window->session.port().max_polls, 250);
    QVERIFY(!window->session.port().show_poll_count);

    // Closing asks nothing.
    shell_test::Messages messages;
    QVERIFY(window->close());
    QVERIFY(messages.shown.empty());
  }
};

QELMOR_SHELL_TEST_MAIN(StartupTest)
#include "startup_test.moc"
