// SPDX-License-Identifier: GPL-3.0-or-later
// The ribbon as the main window finds it: elements, their first state, the signals
// they send, the style drop-down's marks and the application button.

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QSvgRenderer>
#include <QToolButton>
#include <QtTest>

#include <cstdlib>

#include "gui/ribbon/ribbon_application_button.h"
#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/ribbon/ribbon_images.h"
#include "gui/ribbon/ribbon_panel.h"
#include "gui/shell/window_commands.h"

namespace id = qelmor::gui::ribbon_id;
namespace window_id = qelmor::gui::window_id;
using qelmor::gui::RibbonApplicationButton;
using qelmor::gui::RibbonBar;

namespace {

// Every item's text in index order, empty for an empty combo.
QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// True when some pixel of the icon at that scale is not transparent.
bool Draws(const QIcon& icon, int side, qreal scale) {
  const QImage image = icon.pixmap(QSize(side, side), scale).toImage();
  // An image narrower than side × scale means the icon did not supply that density (side 32 at
  // scale 2 needs 64 px), which counts as not drawing.
  if (image.isNull() || image.width() < qRound(side * scale)) return false;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return true;
  return false;
}

// One cell of a strip drawn alone, through a view box on that cell.
QImage CellAlone(const QString& file, int cell, int side, int pixels) {
  // Premultiplied ARGB, the same format the cut images are converted to, so alpha values compare
  // directly.
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(file);
  // The view box picks one cell of a horizontal strip: cell 3 at side 32 covers x from 96 to 128
  // in the SVG's units.
  renderer.setViewBox(QRectF(cell * side, 0, side, side));
  QPainter painter(&image);
  // The cell is scaled to fill pixels by pixels, so one cell can be drawn at 16, 32 or 64 px.
  renderer.render(&painter, QRectF(0, 0, pixels, pixels));
  return image;
}

// The mean difference of coverage (alpha) over the pixels: the shapes, which
// a wrong cell or scale moves. Edges drawn at other coordinates are smoothed
// a little differently, a few pixels by up to a tenth.
double Difference(const QImage& a, const QImage& b) {
  // A size mismatch or null image scores 255, the largest possible mean, so it always fails the
  // below-1.0 check.
  if (a.size() != b.size() || a.isNull()) return 255;
  long total = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) total += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y)));
  // Mean alpha difference per pixel; 40 edge pixels off by 25 in a 32 by 32 image give 1000 / 1024
  // ≈ 0.98.
  return static_cast<double>(total) / (a.width() * a.height());
}

}  // namespace

class RibbonTest : public QObject {
  Q_OBJECT

 private slots:
  void CombosStartWithTheDefinitionsItemsAndSelections() {
    RibbonBar ribbon;
    struct Expected {
      int id;
      QString label;
      QStringList items;
      int selected;
    };
    // The port combo starts empty with no selection (-1); the others start at indexes 5 ("9600"),
    // 2, 2 and 0.
    const QList<Expected> table = {
        {id::kPortCombo, QStringLiteral("串口号/Port："), {}, -1},
        {id::kBaudCombo,
         QStringLiteral("波特率/Baud："),
         {"300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600",
          "115200", "128000", "256000"},
         5},
        {id::kParityCombo,
         QStringLiteral("校验位/Parity："),
         {QStringLiteral("偶校验：E"), QStringLiteral("奇校验：O"), QStringLiteral("无校验：N")},
         2},
        {id::kDataBitsCombo,
         QStringLiteral("数据位/DataB："),
         {QStringLiteral("6位"), QStringLiteral("7位"), QStringLiteral("8位")},
         2},
        {id::kStopBitsCombo,
         QStringLiteral("停止位/StopB："),
         {QStringLiteral("1位"), QStringLiteral("2位")},
         0},
    };
    for (const Expected& row : table) {
      QComboBox* combo = ribbon.Combo(row.id);
      QVERIFY2(combo, qPrintable(QString::number(row.id)));
      QCOMPARE(Items(combo), row.items);
      QCOMPARE(combo->currentIndex(), row.selected);
      QVERIFY(!combo->isEditable());
      QCOMPARE(combo->accessibleName(), row.label);
      // The object name is the command id in decimal, which other tests, such as the Tab order,
      // use to identify elements.
      QCOMPARE(combo->objectName(), QString::number(row.id));
      // 77 px is the least width any combo may ask for.
      QVERIFY(combo->sizeHint().width() >= 77);
      // The label names the box, so a mnemonic or a screen reader finds it.
      const QList<QLabel*> labels = ribbon.findChildren<QLabel*>();
      const auto label = std::find_if(labels.begin(), labels.end(),
                                      [&](QLabel* l) { return l->text() == row.label; });
      QVERIFY(label != labels.end());
      // The label's buddy must be this very combo.
      QCOMPARE((*label)->buddy(), combo);
    }
    // An id from the window commands gives nullptr: Combo only returns combos the ribbon owns.
    QCOMPARE(ribbon.Combo(window_id::kTreeToggle), nullptr);
  }

  void PortComboFitsItsLongestItemWhateverIsShown() {
    RibbonBar ribbon;
    ribbon.resize(1600, ribbon.sizeHint().height());
    ribbon.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ribbon));
    QComboBox* ports = ribbon.Combo(id::kPortCombo);
    // Width at 1600 px before any item is added.
    const int usual = ports->width();
    QVERIFY(usual >= 77);
    // Measures the text area inside the combo's frame, leaving out the arrow and frame, since that
    // is what must hold the longest item.
    const auto text_room = [ports] {
      QStyleOptionComboBox option;
      option.initFrom(ports);
      return ports->style()
          ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, ports)
          .width();
    };
    const QString long_name = QStringLiteral("模拟设备/Simulated device (pts/3)");
    ports->addItems({QStringLiteral("COM3"), long_name});
    // QTRY, because the widening after addItems may be applied on a later event.
    QTRY_VERIFY(text_room() >= ports->fontMetrics().horizontalAdvance(long_name));
    const int fitted = ports->width();
    // The width follows the items, never the choice among them.
    ports->setCurrentText(long_name);
    ports->setCurrentText(QStringLiteral("COM3"));
    QApplication::processEvents();
    // Switching the current item back and forth leaves the width fitted to the longest item.
    QCOMPARE(ports->width(), fitted);
  }

  void ButtonsCarryTheirTextsAndImages() {
    RibbonBar ribbon;
    struct Expected {
      int id;
      QString text;
      int large;
      int small;
    };
    // large and small are strip cell indexes, -1 meaning none of that size; the port toggle uses
    // large cell 7 and no small one.
    const QList<Expected> table = {
        {id::kPortScan, QStringLiteral("扫描/scan"), -1, 2},
        {id::kReconnect, QStringLiteral("自动重连/Reconnect"), -1, 4},
        {id::kPortToggle, QStringLiteral("打开/ON"), 7, -1},
        {id::kSearchAddress, QStringLiteral("搜索/Search address"), -1, 0},
        {id::kLoadLibrary, QStringLiteral("加载/Loading"), 4, -1},
        {id::kCloseLibrary, QStringLiteral("关闭/Purging"), 3, -1},
        {id::kCharProtocol, QStringLiteral("字符协议/ASCII"), 2, -1},
        {id::kModbusProtocol, QStringLiteral("modbus协议"), 1, -1},
        {id::kSaveRecord, QStringLiteral("保存/Save"), 9, -1},
        {id::kLogRecord, QStringLiteral("日志/Log"), 10, -1},
        {id::kShowChart, QStringLiteral("图表/Chart"), 11, -1},
    };
    for (const Expected& row : table) {
      QAbstractButton* button = ribbon.Button(row.id);
      QVERIFY2(button, qPrintable(QString::number(row.id)));
      QCOMPARE(button->text(), row.text);
      QCOMPARE(button->accessibleName(), row.text);
      QCOMPARE(button->objectName(), QString::number(row.id));
      QCOMPARE(ribbon.LargeImage(row.id), row.large);
      QCOMPARE(ribbon.SmallImage(row.id), row.small);
      // Each button has an icon from whichever size it uses.
      QVERIFY(!button->icon().isNull());
    }
    // Button returns nullptr for a combo's id.
    QCOMPARE(ribbon.Button(id::kPortCombo), nullptr);
  }

  void PanelsComeInTheDefinitionsOrder() {
    RibbonBar ribbon;
    ribbon.show();
    QList<qelmor::gui::RibbonPanel*> panels = ribbon.findChildren<qelmor::gui::RibbonPanel*>();
    // Panels are sorted by their on-screen x, since findChildren's order need not match the
    // layout's.
    std::sort(panels.begin(), panels.end(), [](auto* a, auto* b) {
      return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList captions;
    for (auto* panel : panels) captions << panel->Caption();
    QCOMPARE(captions, (QStringList{QStringLiteral("串口设置/Setup"), QStringLiteral("串口/port"),
                                    QStringLiteral("从机设置/Slave Definition"),
                                    QStringLiteral("产品/product"), QStringLiteral("协议/protocol"),
                                    QStringLiteral("数据/Data")}));
    QCOMPARE(ribbon.StyleButton()->text(), QStringLiteral("样式/Style"));
  }

  void SlaveEditReportsKeystrokesAndEnter() {
    RibbonBar ribbon;
    QLineEdit* edit = ribbon.SlaveEdit();
    // The edit's command id as a decimal string.
    QCOMPARE(edit->objectName(), QStringLiteral("32796"));
    QCOMPARE(edit->accessibleName(), QStringLiteral("从机Slave ID (HEX):"));
    QCOMPARE(edit->width(), 50);
    QSignalSpy edited(&ribbon, &RibbonBar::slaveIdEdited);
    QSignalSpy entered(&ribbon, &RibbonBar::slaveIdReturnPressed);
    QTest::keyClicks(edit, QStringLiteral("1F"));
    // Two typed characters give two edited signals; Return has not been pressed yet.
    QCOMPARE(edited.count(), 2);
    QCOMPARE(entered.count(), 0);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(entered.count(), 1);
    // A text set by the program is no keystroke.
    edit->setText(QStringLiteral("01"));
    // setText from code leaves the count at 2.
    QCOMPARE(edited.count(), 2);
  }

  void EveryButtonSendsItsCommand() {
    RibbonBar ribbon;
    ribbon.show();
    QSignalSpy spy(&ribbon, &RibbonBar::commandTriggered);
    const QList<int> ids = {id::kPortScan,      id::kReconnect,     id::kPortToggle,
                            id::kSearchAddress, id::kLoadLibrary,   id::kCloseLibrary,
                            id::kCharProtocol,  id::kModbusProtocol};
    // Clicks in list order; the spy must then hold exactly one signal per click, each carrying
    // that button's id, in the same order.
    for (const int command : ids) QTest::mouseClick(ribbon.Button(command), Qt::LeftButton);
    QCOMPARE(spy.count(), ids.size());
    for (int i = 0; i < ids.size(); ++i) QCOMPARE(spy.at(i).at(0).toInt(), ids.at(i));
    // Keyboard: Space on the focused button.
    ribbon.Button(id::kPortToggle)->setFocus();
    QTest::keyClick(ribbon.Button(id::kPortToggle), Qt::Key_Space);
    // Space on the focused button sends the same command signal as a click.
    QCOMPARE(spy.last().at(0).toInt(), id::kPortToggle);
  }

  void TabReachesEveryElementInPanelOrder() {
    QWidget window;
    auto* ribbon = new RibbonBar(&window);
    window.resize(1600, ribbon->sizeHint().height());
    ribbon->resize(window.size());
    window.show();
    ribbon->ApplicationButton()->setFocus();
    QStringList order;
    // Seventeen Tab presses from the application button, recording each focused widget's object
    // name before moving on.
    for (int i = 0; i < 17; ++i) {
      order << window.focusWidget()->objectName();
      QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
    }
    // After the application and style buttons the names are command ids in panel order; 32796 is
    // the slave edit.
    QCOMPARE(order, (QStringList{"applicationButton", "ribbonStyleButton", "32774", "32775",
                                 "32776", "32777", "32778", "32812", "32813", "32771", "32796",
                                 "32797", "32814", "32791", "32793", "32780", "32781"}));
  }

  void DisabledElementsSendNothingAndTheirLabelsGrey() {
    RibbonBar ribbon;
    ribbon.show();
    // The combos and the scan button are disabled through their ids, the same call as for buttons.
    for (const int command : {id::kPortCombo, id::kBaudCombo, id::kParityCombo, id::kDataBitsCombo,
                              id::kStopBitsCombo, id::kPortScan})
      ribbon.SetCommandEnabled(command, false);
    for (const int command :
         {id::kPortCombo, id::kBaudCombo, id::kParityCombo, id::kDataBitsCombo, id::kStopBitsCombo})
      QVERIFY(!ribbon.Combo(command)->isEnabled());
    // Every label whose buddy is a combo must be disabled along with it.
    for (QLabel* label : ribbon.findChildren<QLabel*>())
      if (label->buddy() && qobject_cast<QComboBox*>(label->buddy())) QVERIFY(!label->isEnabled());
    QSignalSpy spy(&ribbon, &RibbonBar::commandTriggered);
    QTest::mouseClick(ribbon.Button(id::kPortScan), Qt::LeftButton);
    // A click on the disabled button emits nothing.
    QCOMPARE(spy.count(), 0);
    ribbon.SetCommandEnabled(id::kPortScan, true);
    ribbon.SetCommandEnabled(id::kBaudCombo, true);
    QVERIFY(ribbon.Combo(id::kBaudCombo)->isEnabled());
    // Re-enabling keeps the selection made at start, "9600".
    QCOMPARE(ribbon.Combo(id::kBaudCombo)->currentText(), QStringLiteral("9600"));
    QTest::mouseClick(ribbon.Button(id::kPortScan), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    // The same call reaches the slave edit through its id.
    ribbon.SetCommandEnabled(id::kSlaveEdit, false);
    QVERIFY(!ribbon.SlaveEdit()->isEnabled());
  }

  void TextsAndImagesFollowTheFrame() {
    RibbonBar ribbon;
    ribbon.SetButtonText(id::kPortToggle, QStringLiteral("关闭/OFF"));
    ribbon.SetLargeImage(id::kPortToggle, 8);
    QCOMPARE(ribbon.Button(id::kPortToggle)->text(), QStringLiteral("关闭/OFF"));
    QCOMPARE(ribbon.Button(id::kPortToggle)->accessibleName(), QStringLiteral("关闭/OFF"));
    QCOMPARE(ribbon.LargeImage(id::kPortToggle), 8);
    ribbon.SetSmallImage(id::kPortScan, 3);
    QCOMPARE(ribbon.SmallImage(id::kPortScan), 3);
    QVERIFY(!ribbon.Button(id::kPortScan)->icon().isNull());
    // kLargeImageCount is one past the last cell, so it leaves the button with a null icon rather
    // than some other cell.
    ribbon.SetLargeImage(id::kPortToggle, qelmor::gui::kLargeImageCount);
    QVERIFY(ribbon.Button(id::kPortToggle)->icon().isNull());
  }

  void EveryImageOfTheStripsDrawsAtBothScales() {
    // Every cell must draw at least one non-transparent pixel at scales 1 and 2.
    for (int i = 0; i < qelmor::gui::kLargeImageCount; ++i)
      for (const qreal scale : {1.0, 2.0})
        QVERIFY2(Draws(qelmor::gui::RibbonLargeImage(i), 32, scale),
                 qPrintable(QString::number(i)));
    for (int i = 0; i < qelmor::gui::kSmallImageCount; ++i)
      for (const qreal scale : {1.0, 2.0})
        QVERIFY2(Draws(qelmor::gui::RibbonSmallImage(i), 16, scale),
                 qPrintable(QString::number(i)));
    // Indexes past either end return a null icon.
    QVERIFY(qelmor::gui::RibbonSmallImage(qelmor::gui::kSmallImageCount).isNull());
    QVERIFY(qelmor::gui::RibbonLargeImage(-1).isNull());
    QVERIFY(!qelmor::gui::ApplicationButtonImage(2.0).toImage().isNull());
  }

  // The strips are drawn whole and their cells cut out: each picture must be
  // its own cell, not a neighbour's or a cell drawn at the wrong scale.
  void EveryImageIsItsOwnCellOfTheStrip() {
    // Makes the ribbon resources available before CellAlone reads the SVG files by path.
    qelmor::gui::EnsureRibbonResources();
    struct Strip {
      QString file;
      int count, side;
      QIcon (*image)(int);
    };
    const Strip strips[] = {
        {QStringLiteral(":/ribbon/large.svg"), qelmor::gui::kLargeImageCount,
         qelmor::gui::kLargeImageSide, qelmor::gui::RibbonLargeImage},
        {QStringLiteral(":/ribbon/small.svg"), qelmor::gui::kSmallImageCount,
         qelmor::gui::kSmallImageSide, qelmor::gui::RibbonSmallImage},
    };
    for (const Strip& strip : strips) {
      for (int cell = 0; cell < strip.count; ++cell) {
        // The size the button shows and a small one (icons only, high density).
        for (const int pixels : {strip.side, strip.side / 2, 2 * strip.side}) {
          // Drawn at the asked size with the default scale, then converted to match CellAlone's
          // format.
          const QImage cut = strip.image(cell)
                                 .pixmap(QSize(pixels, pixels))
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
          const double difference =
              Difference(cut, CellAlone(strip.file, cell, strip.side, pixels));
          // The mean alpha difference must stay below 1.0; a neighbour's cell or a wrong scale
          // moves whole shapes and goes far above it.
          QVERIFY2(difference < 1.0, qPrintable(QStringLiteral("%1 cell %2 at %3 px: %4")
                                                   .arg(strip.file)
                                                   .arg(cell)
                                                   .arg(pixels)
                                                   .arg(difference)));
        }
      }
    }
  }

  void StyleDropDownOffersTheFiveLooks() {
    RibbonBar ribbon;
    QMenu* menu = ribbon.StyleButton()->menu();
    QVERIFY(menu);
    QStringList texts;
    // Hidden actions are skipped; only the visible ones must be these entries, in this order.
    for (QAction* action : menu->actions())
      if (action->isVisible()) texts << action->text();
    QCOMPARE(texts, (QStringList{QStringLiteral("Office 2007 (蓝色样式)(&B)"),
                                 QStringLiteral("Office 2007 (黑色样式)(&L)"),
                                 QStringLiteral("Office 2007 (银色样式)(&S)"),
                                 QStringLiteral("Office 2007 (水绿色样式)(&A)"),
                                 QStringLiteral("Windows 7(&D)")}));
  }

  void StyleMarksFollowTheAppliedLook_data() {
    QTest::addColumn<unsigned>("look");
    QTest::addColumn<int>("marked");  // -1: no entry marked
    // A look the drop-down does not offer is named and marked at its top.
    QTest::newRow("default 210") << 210u << 210;
    // 205 and 210 are marked on their own entries too, though not offered among the visible ones.
    QTest::newRow("205") << 205u << 205;
    // Ids 215 to 219 each mark their own entry.
    for (unsigned look = 215; look <= 219; ++look)
      QTest::newRow(qPrintable(QString::number(look))) << look << int(look);
    // For 212 and 70000 no entry is marked.
    QTest::newRow("unknown 212") << 212u << -1;
    QTest::newRow("out of range") << 70000u << -1;
  }

  void StyleMarksFollowTheAppliedLook() {
    QFETCH(unsigned, look);
    QFETCH(int, marked);
    RibbonBar ribbon;
    // 217 is marked first, so every row also checks that the previous mark is cleared.
    ribbon.SetCheckedLook(217);
    ribbon.SetCheckedLook(look);
    for (QAction* action : ribbon.StyleButton()->menu()->actions()) {
      QVERIFY(action->isCheckable());
      QVERIFY(action->actionGroup() && action->actionGroup()->isExclusive());  // radio marks
      // An action is checked exactly when its data, read as an id, equals marked; -1 matches no
      // id.
      QCOMPARE(action->isChecked(), int(action->data().toUInt()) == marked);
    }
  }

  void ChoosingALookSendsItsIdAndLeavesTheMarkToTheFrame() {
    RibbonBar ribbon;
    ribbon.SetCheckedLook(216);
    QSignalSpy spy(&ribbon, &RibbonBar::commandTriggered);
    for (unsigned look = 215; look <= 219; ++look) {
      // Triggering an entry sends its id but must not move the mark, which stays on 216 from
      // SetCheckedLook.
      ribbon.LookAction(look)->trigger();
      QCOMPARE(spy.last().at(0).toInt(), int(look));
      QVERIFY(ribbon.LookAction(216)->isChecked());
      QCOMPARE(ribbon.LookAction(look)->isChecked(), look == 216);
    }
    // One signal per look, five in all.
    QCOMPARE(spy.count(), 5);
  }

  void AltSOpensTheStyleDropDown() {
    QWidget window;
    auto* ribbon = new RibbonBar(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ribbon->SlaveEdit()->setFocus();
    QMenu* menu = ribbon->StyleButton()->menu();
    bool opened = false;
    // The drop-down runs its own loop; look at it from inside and close it.
    QTimer::singleShot(0, menu, [&] {
      // The menu's own loop runs this timer, so visibility is read while the menu is open; closing
      // it ends that loop and lets keyClick return.
      opened = menu->isVisible();
      menu->close();
    });
    // If the first timer never runs, this closes the menu after 5000 ms so the test still ends.
    QTimer::singleShot(5000, menu, [menu] { menu->close(); });
    QTest::keyClick(ribbon->SlaveEdit(), Qt::Key_S, Qt::AltModifier);
    QVERIFY(opened);
  }

  void ApplicationButtonReportsPressAndDoubleClick() {
    QWidget window;
    auto* ribbon = new RibbonBar(&window);
    window.show();
    QSignalSpy spy(ribbon, &RibbonBar::applicationButtonActivated);
    RibbonApplicationButton* button = ribbon->ApplicationButton();
    // 45 by 45; the double click below is sent at (22, 22), its middle.
    QCOMPARE(button->size(), QSize(45, 45));
    QTest::mousePress(button, Qt::LeftButton);
    // The press alone emits; the release adds nothing.
    QCOMPARE(spy.count(), 1);
    QTest::mouseRelease(button, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    const QPointF centre(22, 22);
    // Built by hand and sent directly, so the button receives a real double-click event.
    QMouseEvent double_click(QEvent::MouseButtonDblClick, centre, button->mapToGlobal(centre),
                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &double_click);
    QCOMPARE(spy.count(), 2);
    QVERIFY(window.isVisible());  // a double click never closes the window
    QTest::mousePress(button, Qt::RightButton);
    // The right button emits nothing, while Space below emits once.
    QCOMPARE(spy.count(), 2);
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(spy.count(), 3);
  }

  void Windows7LookSwitchesOnAndOff() {
    RibbonBar ribbon;
    QVERIFY(!ribbon.Windows7Look());
    ribbon.SetWindows7Look(true);
    QVERIFY(ribbon.Windows7Look());
    // The flag is passed on to the application button, both when turned on and when turned off.
    QVERIFY(ribbon.ApplicationButton()->Windows7Look());
    ribbon.SetWindows7Look(false);
    QVERIFY(!ribbon.Windows7Look());
    QVERIFY(!ribbon.ApplicationButton()->Windows7Look());
  }
};

QTEST_MAIN(RibbonTest)
#include "ribbon_test.moc"
