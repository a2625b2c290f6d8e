// SPDX-License-Identifier: GPL-3.0-or-later
// Run with QELMOR_CHART_LIBRARY naming no file: the chart library cannot be
// loaded, and the pane says so instead of crashing.

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "consoles/character_console.h"
#include "fake_line.h"
#include "gui/data/chart_pane.h"

class ChartMissingTest : public QObject {
  Q_OBJECT

 private slots:
  void aMissingLibraryIsToldNotFatal() {
    auto line = std::make_shared<qelmor::testing::FakeLine>();
    line->answer = [](const std::string&) { return std::string(">+1.5\r"); };
    auto port = qelmor::testing::OpenFakePort(line);
    qelmor::CharacterConsole console{*port};
    qelmor::gui::ChartPane pane{console};
    console.Send(u"#01");
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QVERIFY(pane.canvas() == nullptr);
    auto* note = pane.findChild<QLabel*>(QStringLiteral("chart_note"));
    QVERIFY(note->isVisible());
    QVERIFY2(note->text().contains(QStringLiteral("chart library could not be loaded")),
             qPrintable(note->text()));
    QVERIFY(note->text().contains(qEnvironmentVariable("QELMOR_CHART_LIBRARY")));
    for (QPushButton* button : pane.findChildren<QPushButton*>()) QVERIFY(!button->isEnabled());
    // Exchanges, Clear, hiding and showing again all go on without it.
    console.Send(u"#01");
    console.Clear();
    pane.Redraw();
    pane.hide();
    pane.show();
    QCoreApplication::processEvents();
    QVERIFY(note->isVisible());
  }
};

QTEST_MAIN(ChartMissingTest)
#include "chart_missing_test.moc"
