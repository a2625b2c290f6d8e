// SPDX-License-Identifier: GPL-3.0-or-later
// Double-clicking library commands: the hit test, the dialogs, and what the
// consoles receive.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest>

#include "gui/library/address_baud_dialog.h"
#include "gui/library/choice_dialog.h"
#include "gui/library/close_up_combo_box.h"
#include "gui/library/value_dialog.h"
#include "gui/looks/look.h"
#include "gui/ribbon/ribbon_bar.h"
#include "gui_library_fixture.h"

using qelmor::gui::AddressBaudDialog;
using qelmor::gui::ApplyLookVisuals;
using qelmor::gui::ChoiceDialog;
using qelmor::gui::LibraryTreeView;
using qelmor::gui::RibbonBar;
using qelmor::gui::ValueDialog;

namespace {

// Builds a small two-protocol command library, loads it into a LibraryWindow's tree, and drives
// that tree with real mouse events and keys. Each test then checks what the double-clicked command
// writes into the character or Modbus console. Command and Modbus add fields onto the shared
// Record helper. Library lists one character module with four commands of different dialog kinds,
// and one Modbus module with four requests. Window offers and loads that library and shows an
// expanded tree, so item rectangles are real before any hit test. Dialog tests install a WhenModal
// handler before the double-click, because the modal dialog runs inside it and the handler answers
// it there.
qelmor::LibraryRecord Command(int id, int protocol, int parent, const std::u16string& label,
                              const std::u16string& command, int kind,
                              const std::u16string& params = u"") {
  qelmor::LibraryRecord r = Record(id, protocol, 3, parent, label);
  r.command = command;
  r.dialog_kind = kind;
  r.params = params;
  return r;
}

// Modbus records use protocol 2 and an empty command string; the request is built from the
// function, address, quantity, value and radix fields instead. The tests below show that the last
// digit of params picks the reply-format index ("07" selects 7). The first digit is the data type,
// so "3(浮点数：)[1.5]4" puts a value prompt between type 3 and format 4.
qelmor::LibraryRecord Modbus(int id, int parent, const std::u16string& label, int function,
                             int address, int quantity, const std::u16string& value,
                             const std::u16string& radix, const std::u16string& params,
                             int kind = 0) {
  qelmor::LibraryRecord r = Command(id, 2, parent, label, u"", kind, params);
  r.function_code = function;
  r.start_address = address;
  r.quantity = quantity;
  r.value = value;
  r.radix = radix;
  return r;
}

// Record order matters: after loading, the tests reach the value command (id 2) as doc.records[1]
// and the float write (id 10) as doc.records[9]. In command params, parentheses hold the prompt
// and brackets the value offered. A braced list gives each option's code in angle brackets.
qelmor::LibraryFile Library() {
  qelmor::LibraryFile library;
  library.records = {
      Record(1, 1, 1, 0, u"字符"),
      Command(2, 1, 1, u"值", u"R**V*E", 2, u"(数值：)[7]"),
      Command(3, 1, 1, u"地址", u"%***E08*C00", 1),
      Command(4, 1, 1, u"选择", u"$**B*C", 3, u"(波特率：){2400<04>;9600<06>;}"),
      Command(5, 1, 1, u"读", u"$**M", 0),
      Record(6, 2, 1, 0, u"Modbus"),
      Modbus(7, 6, u"写寄存器", 6, 1, 1, u"3", u"10进制", u"07"),
      Modbus(8, 6, u"原始", 16, 0, 2, u"00010002", u"16进制", u"99"),
      Modbus(9, 6, u"无转换", 6, 1, 1, u"3", u"10进制", u"53"),
      Modbus(10, 6, u"写浮点", 16, 40, 2, u"", u"10进制", u"3(浮点数：)[1.5]4", 2),
  };
  return library;
}

QLineEdit* CharCommand(LibraryWindow& w) {
  // Console controls are found by object name; findChild returns null when no child carries it.
  return w.char_view.findChild<QLineEdit*>(QStringLiteral("1000"));
}
QPlainTextEdit* ModbusCommand(LibraryWindow& w) {
  return w.modbus_view.findChild<QPlainTextEdit*>(QStringLiteral("1013"));
}
QComboBox* ReplyFormat(LibraryWindow& w) {
  return w.modbus_view.findChild<QComboBox*>(QStringLiteral("1030"));
}

QTreeWidgetItem* Find(QTreeWidget& tree, const QString& label) {
  // The match is exact and recursive over every level, and the first match wins when labels
  // repeat. A null result is what proves that a module's records are hidden.
  const auto items = tree.findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
  return items.isEmpty() ? nullptr : items.first();
}

// The middle of the item's text.
QPoint OnLabel(QTreeWidget& tree, QTreeWidgetItem* item) {
  const QRect cell = tree.visualItemRect(item);
  // Adding the icon width plus 10 pixels to the cell's left edge lands just right of the icon and
  // inside the text, on the row's vertical middle.
  return QPoint(cell.left() + tree.iconSize().width() + 10, cell.center().y());
}

// The events a real double-click sends: press, release, double-click, release.
void DoubleClick(QTreeWidget& tree, const QPoint& pos) {
  // The leading click makes the item current before the double-click, just as a user's mouse does;
  // test 156 relies on that current item.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, pos);
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, pos);
  QTest::mouseRelease(tree.viewport(), Qt::LeftButton, Qt::NoModifier, pos);
}

struct Window : LibraryWindow {
  explicit Window(int shown_protocol) {
    // The protocol is set before loading so that only that protocol's records reach the tree.
    // Offer comes before OnLoadLibrary, which loads what was offered.
    protocol = shown_protocol;
    Offer(Library());
    doc.OnLoadLibrary();
    // Expanding and showing give visualItemRect real on-screen rectangles, which the hit tests
    // need for their click points.
    tree.resize(400, 600);
    tree.expandAll();
    tree.show();
  }
};

}  // namespace

class TreeViewTest : public QObject {
  Q_OBJECT

 private slots:
  // A 160-pixel pane holds a label far wider than itself. The item must keep the full text as its
  // tooltip, its cell must widen to the text's full advance, and the horizontal scroll bar must
  // get a range that reaches the end.
  void LongLabelsCanBeReadWhole() {
    LibraryWindow w;
    const std::u16string long_label =
        u"读保持寄存器 0-3 (HEX)/Read holding registers 0-3 (HEX), a label longer than the pane";
    qelmor::LibraryFile library;
    library.records = {Record(1, 1, 1, 0, u"字符"), Command(2, 1, 1, long_label, u"$**M", 0)};
    w.Offer(library);
    w.doc.OnLoadLibrary();
    w.tree.resize(160, 300);
    w.tree.expandAll();
    w.tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.tree));
    const QString label = QString::fromStdU16String(long_label);
    QTreeWidgetItem* item = Find(w.tree, label);
    QVERIFY(item);
    QCOMPARE(item->toolTip(0), label);
    // The column is as wide as the label, and the pane scrolls to it.
    const QRect cell = w.tree.visualItemRect(item);
    QVERIFY(cell.width() >= w.tree.fontMetrics().horizontalAdvance(label));
    // The scroll range is set after layout, so it is waited for instead of read at once.
    QTRY_VERIFY(w.tree.horizontalScrollBar()->maximum() > 0);
  }

  void ExpandArrowsTakeTheTextColourInEveryLook() {
    LibraryWindow w;
    RibbonBar ribbon;
    for (const unsigned look : {216u, 210u, 219u}) {
      // Each look's palette reaches the tree through the event loop, hence processEvents before
      // reading. WindowText must equal Text, and the ground must stay the application's Base.
      ApplyLookVisuals(look, ribbon);
      QApplication::processEvents();
      const QPalette palette = w.tree.palette();
      QCOMPARE(palette.color(QPalette::WindowText), palette.color(QPalette::Text));
      QCOMPARE(palette.color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    }
  }

  void PlainCommandFillsTheSlaveAddress() {
    Window w(1);
    QVERIFY(QTest::qWaitForWindowExposed(&w.tree));
    // With slave address 0x1F, the two * of "$**M" become upper-case hex "1F". The console's old
    // text is replaced whole.
    w.tree.slave_address = 0x1F;
    CharCommand(w)->setText(QStringLiteral("old"));
    DoubleClick(w.tree, OnLabel(w.tree, Find(w.tree, "读")));
    QCOMPARE(CharCommand(w)->text(), QStringLiteral("$1FM"));
    QCOMPARE(w.tree.currentItem(), Find(w.tree, "读"));
  }

  void OnlyTheIconOrTheTextIsAHit() {
    Window w(1);
    QVERIFY(QTest::qWaitForWindowExposed(&w.tree));
    QTreeWidgetItem* item = Find(w.tree, "读");
    const QRect cell = w.tree.visualItemRect(item);
    CharCommand(w)->setText(QStringLiteral("old"));
    // These three misses (indentation, right of the text, below the last item) must all leave
    // "old" in place.
    DoubleClick(w.tree, QPoint(cell.left() - 5, cell.center().y()));                 // indentation
    DoubleClick(w.tree, QPoint(w.tree.viewport()->width() - 5, cell.center().y()));  // right
    DoubleClick(w.tree, QPoint(10, w.tree.viewport()->height() - 5));                // no item
    QCOMPARE(CharCommand(w)->text(), QStringLiteral("old"));
    // Only a click within the icon, at left + 4, runs the command. With the default slave address
    // it yields "$01M".
    DoubleClick(w.tree, QPoint(cell.left() + 4, cell.center().y()));  // icon
    QCOMPARE(CharCommand(w)->text(), QStringLiteral("$01M"));
  }

  void EnterOnTheCurrentItemRunsItToo() {
    Window w(1);
    QVERIFY(QTest::qWaitForWindowExposed(&w.tree));
    w.tree.setCurrentItem(Find(w.tree, "读"));
    // Return on a command runs it as a double-click would, and Enter on the level-one module 字符
    // runs nothing.
    QTest::keyClick(&w.tree, Qt::Key_Return);
    QCOMPARE(CharCommand(w)->text(), QStringLiteral("$01M"));
    CharCommand(w)->setText(QStringLiteral("old"));
    w.tree.setCurrentItem(Find(w.tree, "字符"));
    QTest::keyClick(&w.tree, Qt::Key_Enter);
    QCOMPARE(CharCommand(w)->text(), QStringLiteral("old"));
  }

  void LevelOneOrTwoDoesNothingButExpandOrCollapse() {
    Window w(1);
    QVERIFY(QTest::qWaitForWindowExposed(&w.tree));
    CharCommand(w)->setText(QStringLiteral("old"));
    QTreeWidgetItem* top = Find(w.tree, "字符");
    // Window expanded every module; a double-click on one collapses it and fills no console.
    QVERIFY(top->isExpanded());
    DoubleClick(w.tree, OnLabel(w.tree, top));
    QVERIFY(!top->isExpanded());
    QCOMPARE(CharCommand(w)->text(), QStringLiteral("old"));
  }

  void ValueDialogFillsTheCommandAndRemembersTheValue() {
    Window w(1);
    QVERIFY(QTest::qWaitForWindowExposed(&w.tree));
    w.tree.slave_address = 5;
    QString offered;
    // The handler runs while the dialog is modal inside the double-click. It records the offered
    // value, checks the prompt taken from the params' parentheses, then enters 12 and accepts.
    WhenModal([&](QDialog* dialog) {
      auto* value = qobject_cast<ValueDialog*>(dialog);
      QVERIFY(value);
      offered = value->ValueEdit()->text();
      QCOMPARE(value->Label()->text(), QStringLiteral("数值："));
      value->ValueEdit()->setText(QStringLiteral("12"));
      value->accept();
    });
    DoubleClick(w.tree, OnLabel(w.tree, Find(w.tree, "值")));
    QCOMPARE(offered, QStringLiteral("7"));
    // In "R**V*E" with slave 5 and value 12, ** becomes 05 and *E the entered value, giving
    // "R05V12". The record's bracketed value is rewritten to 12.
    QCOMPARE(CharCommand(w)->text(), QStringLiteral("R05V12"));
    QCOMPARE(w.doc.records[1].params, std::u16string(u"(数值：)[12]"));

    // Next time the value entered is offered; Cancel changes nothing.
    CharCommand(w)->setText(QStringLiteral("kept"));
    // Cancel leaves the console text untouched, but the value offered is the 12 entered before.
    WhenModal([&](QDialog* dialog) {
      offered = qobject_cast<ValueDialog*>(dialog)->ValueEdit()->text();
      dialog->reject();
    });
    DoubleClick(w.tree, OnLabel(w.tree, Find(w.tree, "值")));
    QCOMPARE(offered, QStringLiteral("12"));
    QCOMPARE(CharCommand(w)->text(), QStringLiteral("kept"));

    // Closing and loading again forgets it.
    w.doc.OnCloseLibrary();
    // Reloading rebuilds doc.records from the offered library, so an entered value lasts only
    // until the library is closed.
    w.doc.OnLoadLibrary();
    QCOMPARE(w.doc.records[1].params, std::u16string(u"(数值：)[7]"));
  }

  void AddressDialogPadsTheAddressAndCodesTheBaudRate() {
    Window w(1);
    QVERIFY(QTest::qWaitForWindowExposed(&w.tree));
    // The typed address "A" appears padded as "0A" in "%010A080600", which fills the template
    // "%***E08*C00" using the default slave address and the dialog's baud code.
    WhenModal([](QDialog* dialog) {
      auto* address = qobject_cast<AddressBaudDialog*>(dialog);
      QVERIFY(address);
      address->AddressEdit()->setText(QStringLiteral("A"));
      address->accept();
    });
    DoubleClick(w.tree, OnLabel(w.tree, Find(w.tree, "地址")));
    QCOMPARE(CharCommand(w)->text(), QStringLiteral("%010A080600"));
  }

  void OptionDialogPutsTheChosenCode() {
    Window w(1);
    QVERIFY(QTest::qWaitForWindowExposed(&w.tree));
    // Index 1 of "{2400<04>;9600<06>;}" is 9600 with code 06, so "$**B*C" becomes "$01B06". The
    // popup opens and closes around the change, and processEvents lets the close take effect
    // before OK.
    WhenModal([](QDialog* dialog) {
      auto* choice = qobject_cast<ChoiceDialog*>(dialog);
      QVERIFY(choice);
      choice->OptionList()->showPopup();
      choice->OptionList()->setCurrentIndex(1);
      choice->OptionList()->hidePopup();  // the list closes on the second entry
      QCoreApplication::processEvents();
      choice->accept();
    });
    DoubleClick(w.tree, OnLabel(w.tree, Find(w.tree, "选择")));
    QCOMPARE(CharCommand(w)->text(), QStringLiteral("$01B06"));
  }

  void ModbusCommandBuildsTheRequestAndSelectsTheReplyFormat() {
    Window w(2);
    QVERIFY(QTest::qWaitForWindowExposed(&w.tree));
    // Window(2) shows only Modbus records, so the character command 读 is absent from the tree.
    QVERIFY(!Find(w.tree, "读"));  // character records are not shown
    DoubleClick(w.tree, OnLabel(w.tree, Find(w.tree, "写寄存器")));
    // Bytes: slave 01, function 06, register 0001, value 0003 in decimal radix, then the two CRC
    // bytes, low byte first. Params "07" select reply format 7.
    QCOMPARE(ModbusCommand(w)->toPlainText(), QStringLiteral("01 06 00 01 00 03 98 0b "));
    QCOMPARE(ReplyFormat(w)->currentIndex(), 7);

    DoubleClick(w.tree, OnLabel(w.tree, Find(w.tree, "原始")));
    // Function 16 over two registers from 0: the check covers the header, the byte count 04 and
    // the first byte of the hex value "00010002".
    QCOMPARE(ModbusCommand(w)->toPlainText().left(24), QStringLiteral("01 10 00 00 00 02 04 00 "));
    QCOMPARE(ReplyFormat(w)->currentIndex(), -1);  // digit 9: beyond the list

    // Data type 5 builds nothing: the request stays, the format is still set.
    DoubleClick(w.tree, OnLabel(w.tree, Find(w.tree, "无转换")));
    QCOMPARE(ModbusCommand(w)->toPlainText().left(24), QStringLiteral("01 10 00 00 00 02 04 00 "));
    // Params "53": nothing is built, yet the last digit still selects reply format 3.
    QCOMPARE(ReplyFormat(w)->currentIndex(), 3);
  }

  void ModbusValueDialogUsesTheEnteredValue() {
    Window w(2);
    QVERIFY(QTest::qWaitForWindowExposed(&w.tree));
    // Slave 2 with the entered -2.5, a 32-bit float 0xC0200000. Register 40 is 0x28, and the data
    // bytes come low word first: 00 00, then c0 20. The params keep type 3 and format 4 around the
    // new value.
    w.tree.slave_address = 2;
    WhenModal([](QDialog* dialog) {
      auto* value = qobject_cast<ValueDialog*>(dialog);
      QVERIFY(value);
      QCOMPARE(value->ValueEdit()->text(), QStringLiteral("1.5"));
      value->ValueEdit()->setText(QStringLiteral("-2.5"));
      value->accept();
    });
    DoubleClick(w.tree, OnLabel(w.tree, Find(w.tree, "写浮点")));
    QCOMPARE(ModbusCommand(w)->toPlainText().left(33),
             QStringLiteral("02 10 00 28 00 02 04 00 00 c0 20 "));
    QCOMPARE(ReplyFormat(w)->currentIndex(), 4);
    QCOMPARE(w.doc.records[9].params, std::u16string(u"3(浮点数：)[-2.5]4"));
  }

  void ARefusedSlaveAddressPreparesNothing() {
    // For each protocol, a slave address of kNoSlaveAddress leaves both consoles as they were and
    // yields exactly one message naming the 00–FF range.
    for (int protocol : {1, 2}) {
      Window w(protocol);
      QVERIFY(QTest::qWaitForWindowExposed(&w.tree));
      w.tree.slave_address = LibraryTreeView::kNoSlaveAddress;
      CharCommand(w)->setText(QStringLiteral("kept"));
      ModbusCommand(w)->setPlainText(QStringLiteral("kept"));
      DoubleClick(w.tree, OnLabel(w.tree, Find(w.tree, protocol == 1 ? "读" : "写寄存器")));
      QCOMPARE(CharCommand(w)->text(), QStringLiteral("kept"));
      QCOMPARE(ModbusCommand(w)->toPlainText(), QStringLiteral("kept"));
      QCOMPARE(static_cast<int>(w.messages.size()), 1);
      QVERIFY2(w.messages.front().text.contains(QStringLiteral("00–FF")),
               qPrintable(w.messages.front().text));
    }
  }

  void ModbusValueDialogStaysOpenUntilTheValueFits() {
    Window w(2);
    QVERIFY(QTest::qWaitForWindowExposed(&w.tree));
    ModbusCommand(w)->setPlainText(QStringLiteral("kept"));
    bool stayed_open = false;
    // The handler runs inside the dialog's exec. Accepting 1e39, beyond the float range, keeps the
    // dialog open and the console unchanged. The second accept, with -2.5, closes it, leaving one
    // range message and a request with the default slave 01.
    WhenModal([&](QDialog* dialog) {
      auto* value = qobject_cast<ValueDialog*>(dialog);
      QVERIFY(value);
      value->ValueEdit()->setText(QStringLiteral("1e39"));  // was sent as an infinity
      value->accept();
      stayed_open = value->isVisible();
      QCOMPARE(ModbusCommand(w)->toPlainText(), QStringLiteral("kept"));
      value->ValueEdit()->setText(QStringLiteral("-2.5"));
      value->accept();
    });
    DoubleClick(w.tree, OnLabel(w.tree, Find(w.tree, "写浮点")));
    QVERIFY(stayed_open);
    QCOMPARE(static_cast<int>(w.messages.size()), 1);
    QVERIFY2(w.messages.front().text.startsWith(QStringLiteral("数据超出范围")),
             qPrintable(w.messages.front().text));
    QCOMPARE(ModbusCommand(w)->toPlainText().left(33),
             QStringLiteral("01 10 00 28 00 02 04 00 00 c0 20 "));
  }
};

QTEST_MAIN(TreeViewTest)
#include "tree_view_test.moc"
