// SPDX-License-Identifier: GPL-3.0-or-later
// The ribbon as people see it at every window width and in every look:
// nothing cut or overlapped, panels shrinking from the right, widths that
// never follow the shown text, and a tooltip and a key tip on every element.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "gui/looks/look.h"
#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_category.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/ribbon/ribbon_panel.h"

namespace id = qelmor::gui::ribbon_id;
using qelmor::gui::RibbonPanel;
using Size = RibbonPanel::Size;
using qelmor::gui::ApplyLookVisuals;
using qelmor::gui::RibbonBar;

namespace {

const QString kLongPort = QStringLiteral("模拟设备/Simulated device (pts/3)");

// The ports as the main window lists them in demo mode.
void FillPorts(RibbonBar& ribbon) {
  QComboBox* ports = ribbon.Combo(id::kPortCombo);
  for (int i = 1; i <= 99; ++i) ports->addItem(QStringLiteral("COM%1").arg(i));
  ports->addItem(kLongPort);
  ports->setCurrentText(kLongPort);
}

QString Name(const QWidget* widget) {
  return QStringLiteral("%1 \"%2\"")
      .arg(QString::fromLatin1(widget->metaObject()->className()),
           widget->accessibleName().isEmpty() ? widget->objectName() : widget->accessibleName());
}

// Every shown widget inside `root` (pop-ups excluded) lies inside its parent,
// is at least as large as it asks to be, and overlaps none of its siblings.
void CheckNothingCutOrOverlapped(QWidget* root, const QString& where) {
  const QList<QWidget*> all = root->findChildren<QWidget*>();
  for (QWidget* widget : all) {
    if (widget->isWindow() || !widget->isVisibleTo(root)) continue;
    const QRect inside = widget->parentWidget()->rect();
    QVERIFY2(inside.contains(widget->geometry()),
             qPrintable(where + QStringLiteral(": cut by its parent: ") + Name(widget)));
    const bool element = qobject_cast<QToolButton*>(widget) || qobject_cast<QLabel*>(widget) ||
                         qobject_cast<QComboBox*>(widget) || qobject_cast<QLineEdit*>(widget);
    if (element && !qobject_cast<QLineEdit*>(widget->parentWidget())) {
      // An edit has the width it was given and scrolls; the rest show their text whole.
      const QSize needed =
          qobject_cast<QLineEdit*>(widget)
              ? widget->minimumSizeHint()
              : widget->minimumSizeHint().expandedTo(
                    QSize(widget->sizeHint().width(), widget->minimumSizeHint().height()));
      QVERIFY2(widget->width() >= needed.width() && widget->height() >= needed.height(),
               qPrintable(where + QStringLiteral(": squeezed: ") + Name(widget)));
    }
    for (QWidget* other : all) {
      if (other == widget || other->parentWidget() != widget->parentWidget() || other->isWindow() ||
          !other->isVisibleTo(root))
        continue;
      QVERIFY2(!widget->geometry().intersects(other->geometry()),
               qPrintable(where + QStringLiteral(": ") + Name(widget) +
                          QStringLiteral(" overlaps ") + Name(other)));
    }
  }
}

QList<Size> PanelSizes(const RibbonBar& ribbon) {
  QList<Size> sizes;
  for (const RibbonPanel* panel : ribbon.Category()->Panels()) sizes << panel->CurrentSize();
  return sizes;
}

}  // namespace

class RibbonLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void NothingCutOrOverlappedAtAnyWidthInAnyLook_data() {
    QTest::addColumn<unsigned>("look");
    // One look of each family: classic, Office XP/2003, Visual Studio,
    // Office 2007 light and dark, Windows 7.
    for (const unsigned look : {205u, 208u, 210u, 215u, 216u, 219u})
      QTest::newRow(qPrintable(QString::number(look))) << look;
  }

  void NothingCutOrOverlappedAtAnyWidthInAnyLook() {
    QFETCH(unsigned, look);
    QWidget window;
    auto* ribbon = new RibbonBar(&window);
    FillPorts(*ribbon);
    ApplyLookVisuals(look, *ribbon);
    window.resize(1280, ribbon->sizeHint().height());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    QVERIFY(ribbon->minimumSizeHint().width() <= 640);
    QList<Size> wider;
    for (int width = 1400; width >= 640; width -= 40) {
      ribbon->setGeometry(0, 0, width, ribbon->sizeHint().height());
      QApplication::processEvents();
      const QString where = QStringLiteral("look %1, %2 px").arg(look).arg(width);
      CheckNothingCutOrOverlapped(ribbon, where);
      if (QTest::currentTestFailed()) return;
      QVERIFY2(ribbon->Category()->geometry().right() < width, qPrintable(where));
      // A narrower ribbon never shows a panel larger than a wider one did.
      const QList<Size> sizes = PanelSizes(*ribbon);
      for (int i = 0; i < wider.size(); ++i) QVERIFY2(sizes[i] >= wider[i], qPrintable(where));
      wider = sizes;
    }
    // At the narrowest width every panel that can has given up its large size.
    const QList<RibbonPanel*> panels = ribbon->Category()->Panels();
    for (int i = 0; i < panels.size(); ++i)
      QVERIFY(panels[i]->Sizes().size() == 1 || wider[i] != Size::kLarge);
  }

  void TheRightMostPanelShrinksFirst() {
    QWidget window;
    auto* ribbon = new RibbonBar(&window);
    FillPorts(*ribbon);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int full = ribbon->Category()->sizeHint().width();
    ribbon->setGeometry(0, 0, full + 10, 200);
    QApplication::processEvents();
    for (const Size size : PanelSizes(*ribbon)) QCOMPARE(size, Size::kLarge);
    ribbon->setGeometry(0, 0, full - 10, 200);
    QApplication::processEvents();
    const QList<Size> sizes = PanelSizes(*ribbon);
    QCOMPARE(sizes.last(), Size::kSmallWithText);
    for (int i = 0; i + 1 < sizes.size(); ++i) QCOMPARE(sizes[i], Size::kLarge);
  }

  void ACollapsedPanelOpensAsADropDown() {
    QWidget window;
    auto* ribbon = new RibbonBar(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ribbon->setGeometry(0, 0, ribbon->minimumSizeHint().width(), 200);
    QApplication::processEvents();
    RibbonPanel* protocol = qelmor::gui::PanelOf(ribbon->Button(id::kModbusProtocol));
    // Whether it collapses at the least width depends on the system's fonts
    // (collapsed is chosen only where it is narrower); the drop-down is the
    // same either way.
    if (protocol->CurrentSize() != Size::kCollapsed) protocol->SetSize(Size::kCollapsed);
    QApplication::processEvents();
    QVERIFY(!ribbon->Button(id::kModbusProtocol)->isVisible());
    QTest::mouseClick(protocol->CollapsedButton(), Qt::LeftButton);
    QTRY_VERIFY(protocol->PopupOpen());
    QVERIFY(ribbon->Button(id::kModbusProtocol)->isVisible());
    QSignalSpy commands(ribbon, &RibbonBar::commandTriggered);
    QTest::mouseClick(ribbon->Button(id::kModbusProtocol), Qt::LeftButton);
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.first().first().toInt(), id::kModbusProtocol);
    QVERIFY(!protocol->PopupOpen());
    // Wide again: the elements are back in the panel.
    ribbon->setGeometry(0, 0, 1600, 200);
    QApplication::processEvents();
    QCOMPARE(protocol->CurrentSize(), Size::kLarge);
    QVERIFY(ribbon->Button(id::kModbusProtocol)->isVisible());
    QVERIFY(protocol->isAncestorOf(ribbon->Button(id::kModbusProtocol)));
  }

  void WidthsNeverFollowTheShownText() {
    QWidget window;
    auto* ribbon = new RibbonBar(&window);
    FillPorts(*ribbon);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ribbon->setGeometry(0, 0, 1600, 200);
    QApplication::processEvents();
    const auto panels = [ribbon] {
      QList<QRect> rects;
      for (const RibbonPanel* panel : ribbon->Category()->Panels()) rects << panel->geometry();
      return rects;
    };
    const QList<QRect> before = panels();
    QComboBox* ports = ribbon->Combo(id::kPortCombo);
    ports->setCurrentText(QStringLiteral("COM3"));
    ribbon->SetButtonText(id::kPortToggle, QStringLiteral("关闭/OFF"));
    ribbon->Combo(id::kParityCombo)->setCurrentIndex(0);
    QApplication::processEvents();
    QCOMPARE(panels(), before);
    // A name longer than the bound is shortened in the middle, not cut.
    const QString very_long =
        QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    ports->addItem(very_long);
    ports->setCurrentText(very_long);
    QApplication::processEvents();
    QVERIFY(ports->width() <= 240);
    QCOMPARE(ports->currentText(), very_long);
  }

  void EveryElementHasATooltipWithItsCaptionAndKeys() {
    RibbonBar ribbon;
    QList<QWidget*> elements;
    for (QToolButton* button : ribbon.findChildren<QToolButton*>())
      if (button->objectName().toInt() > 0) elements << button;
    for (QComboBox* combo : ribbon.findChildren<QComboBox*>()) elements << combo;
    elements << ribbon.SlaveEdit();
    QCOMPARE(elements.size(), 19);  // with the register table's button
    for (QWidget* element : elements) {
      QString caption = element->accessibleName();
      if (caption.endsWith(QStringLiteral("：")) || caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
      const QString tip = element->toolTip();
      QVERIFY2(tip.startsWith(caption + QStringLiteral(" — ")), qPrintable(tip));
      QVERIFY2(tip.contains(QStringLiteral("Alt+")) && tip.endsWith(QLatin1Char(')')),
               qPrintable(tip));
    }
    QCOMPARE(ribbon.Button(id::kPortToggle)->toolTip(),
             QStringLiteral("打开/ON — 打开串口/Open the serial port (Ctrl+O, Alt+O)"));
    ribbon.SetButtonText(id::kPortToggle, QStringLiteral("关闭/OFF"));
    QCOMPARE(ribbon.Button(id::kPortToggle)->toolTip(),
             QStringLiteral("关闭/OFF — 关闭串口/Close the serial port (Ctrl+O, Alt+O)"));
  }

  void KeyTipsPressButtonsAndReachLists() {
    QWidget window;
    auto* ribbon = new RibbonBar(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy commands(ribbon, &RibbonBar::commandTriggered);
    QTest::keyClick(&window, Qt::Key_L, Qt::AltModifier);
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.first().first().toInt(), id::kLoadLibrary);
    QTest::keyClick(&window, Qt::Key_B, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), ribbon->Combo(id::kBaudCombo));
    // In a collapsed panel the key tip opens the panel first.
    ribbon->setGeometry(0, 0, ribbon->minimumSizeHint().width(), 200);
    QApplication::processEvents();
    RibbonPanel* setup = ribbon->Category()->Panels().first();
    QCOMPARE(setup->CurrentSize(), Size::kCollapsed);
    QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY(setup->PopupOpen());
    QCOMPARE(QApplication::focusWidget(), ribbon->Combo(id::kPortCombo));
  }

  void SlaveIdProblemShowsBesideTheEdit() {
    RibbonBar ribbon;
    ribbon.SetSlaveIdProblem(
        QStringLiteral("数据非法：G 不是十六进制数字/Invalid data: G is not a hex digit"));
    QCOMPARE(ribbon.SlaveIdProblem(),
             QStringLiteral("数据非法：G 不是十六进制数字/Invalid data: G is not a hex digit"));
    QVERIFY(ribbon.SlaveEdit()->toolTip().startsWith(QStringLiteral("数据非法")));
    QCOMPARE(ribbon.SlaveEdit()->accessibleDescription(), ribbon.SlaveIdProblem());
    ribbon.SetSlaveIdProblem({});
    QVERIFY(ribbon.SlaveIdProblem().isEmpty());
    QVERIFY(ribbon.SlaveEdit()->toolTip().startsWith(QStringLiteral("从机Slave ID (HEX)")));
  }
};

QTEST_MAIN(RibbonLayoutTest)
#include "ribbon_layout_test.moc"
