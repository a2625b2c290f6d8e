// SPDX-License-Identifier: GPL-3.0-or-later
// The custom-data dialogs: template contents, initial states, and the
// selection taken only when a drop-down list closes.

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWheelEvent>
#include <QtTest>

#include "captured_messages.h"
#include "gui/common/dialog_units.h"
#include "gui/library/address_baud_dialog.h"
#include "gui/library/choice_dialog.h"
#include "gui/library/close_up_combo_box.h"
#include "gui/library/value_dialog.h"
#include "library/prepare_command.h"

using qelmor::gui::AddressBaudDialog;
using qelmor::gui::ChoiceDialog;
using qelmor::gui::CloseUpComboBox;
using qelmor::gui::ValueDialog;

namespace {

QStringList Entries(const QComboBox* combo) {
  QStringList entries;
  for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
  return entries;
}

// Opens the list, moves the highlight `steps` entries down and closes it with
// Enter, as a keyboard user does.
void PickWithOpenList(QComboBox* combo, int steps) {
  // The list is opened and its view awaited before any key is sent, because the Down and Return
  // clicks go to the popup's view and would be lost while it is still hidden.
  combo->showPopup();
  QTRY_VERIFY(combo->view()->isVisible());
  for (int i = 0; i < steps; ++i) QTest::keyClick(combo->view(), Qt::Key_Down);
  QTest::keyClick(combo->view(), Qt::Key_Return);
  // Waiting for the view to hide proves that Return closed the list, which is the only moment the
  // dialogs take a selection.
  QTRY_VERIFY(!combo->view()->isVisible());
  QCoreApplication::processEvents();  // the close-up is reported after the closing event
}

// Builds a vertical wheel event at the widget's centre and delivers it synchronously, so the check
// on the next line already sees its effect. A delta of -120 is one notch downwards, which moves a
// closed combo box one entry on without opening its list.
void Wheel(QWidget* widget, int delta) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

// Checks what every custom-data dialog shares. Sizes and positions are given in dialog units and
// converted through the dialog's own font, so the comparisons hold for any font. OK and Cancel are
// found by the object names "1" and "2". Every label, edit, combo box and button must carry an
// accessible name; a failure names the offending object.
void CheckCommonParts(QDialog* dialog) {
  QCOMPARE(dialog->windowTitle(), QStringLiteral("自定义数据"));
  const qelmor::gui::DialogUnits du(dialog->font());
  QCOMPARE(dialog->size(), du.Size(237, 132));
  auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("1"));
  auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("2"));
  QVERIFY(ok && cancel);
  QCOMPARE(ok->text(), QStringLiteral("确定"));
  QCOMPARE(cancel->text(), QStringLiteral("取消"));
  QVERIFY(ok->isDefault());
  QCOMPARE(ok->geometry(), du.Rect(49, 95, 50, 14));
  QCOMPARE(cancel->geometry(), du.Rect(115, 95, 50, 14));
  // findChildren searches all descendants, not only direct children, so nested controls are
  // checked too.
  for (QWidget* child : dialog->findChildren<QWidget*>()) {
    if (qobject_cast<QLabel*>(child) || qobject_cast<QLineEdit*>(child) ||
        qobject_cast<QComboBox*>(child) || qobject_cast<QPushButton*>(child)) {
      QVERIFY2(!child->accessibleName().isEmpty(), qPrintable(child->objectName()));
    }
  }
}

}  // namespace

class ZdyDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // The dialog opens with address "01" and 9600 baud. 9600 is index 2 of the seven rates, which is
  // why the unchanged accept hands back baud_index 2.
  void AddressDialogOpensWithDefaults() {
    AddressBaudDialog dialog;
    dialog.show();
    CheckCommonParts(&dialog);
    const qelmor::gui::DialogUnits du(dialog.font());
    // The edit and the list are found by the numeric object names 1000 and 1030, the same names
    // the other dialogs use.
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("1000"));
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("1030"));
    QVERIFY(edit && list);
    QCOMPARE(edit->geometry(), du.Rect(22, 41, 70, 12));
    QCOMPARE(edit->text(), QStringLiteral("01"));
    QCOMPARE(Entries(list), QStringList({"2400 baud", "4800 baud", "9600 baud", "19200 baud",
                                         "38400 baud", "57600 baud", "115200 baud"}));
    QCOMPARE(list->currentText(), QStringLiteral("9600 baud"));
    QCOMPARE(edit->accessibleName(), QStringLiteral("新的地址：(格式是2位的16进制)"));
    QCOMPARE(list->accessibleName(), QStringLiteral("新的波特率："));
    QVERIFY(dialog.findChildren<QLabel*>().size() == 3);

    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.new_address, QStringLiteral("01"));
    QCOMPARE(dialog.baud_index, 2);
  }

  // Moving the closed list with keys or the wheel changes currentIndex but leaves baud_index
  // alone. Only a list closed with Enter copies its index into baud_index. The copied value must
  // then survive later key moves and the accept.
  void AddressDialogTakesTheBaudRateOnlyWhenTheListCloses() {
    AddressBaudDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CloseUpComboBox* list = dialog.BaudList();

    list->setFocus();
    // On the closed list, Down moves from index 2 to index 3.
    QTest::keyClick(list, Qt::Key_Down);  // closed list: shows 19200, not taken
    QCOMPARE(list->currentIndex(), 3);
    // The wheel moves the index once more, yet baud_index still holds the opening value of 2.
    Wheel(list, -120);
    QCOMPARE(dialog.baud_index, 2);

    PickWithOpenList(list, 2);
    QCOMPARE(dialog.baud_index, list->currentIndex());
    const int taken = dialog.baud_index;
    QVERIFY(taken != 2);

    // Up changes the shown rate after the pick, but accept keeps the picked index. The one-digit
    // address "7" is handed back as typed, without padding.
    QTest::keyClick(list, Qt::Key_Up);
    QVERIFY(list->currentIndex() != taken);
    dialog.AddressEdit()->setText(QStringLiteral("7"));
    dialog.accept();
    QCOMPARE(dialog.baud_index, taken);
    QCOMPARE(dialog.new_address, QStringLiteral("7"));
  }

  // reject does not copy the edit, so new_address keeps the opening "01" even though the edit
  // shows "3F".
  void AddressDialogCancelHandsBackNothing() {
    AddressBaudDialog dialog;
    dialog.show();
    dialog.AddressEdit()->setText(QStringLiteral("3F"));
    dialog.reject();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.new_address, QStringLiteral("01"));
  }

  // An empty refusal marks a row that must be accepted. Any other value is the exact text of the
  // single message the dialog must show.
  void AddressDialogTakesOnlyAnAddressFrom00ToFF_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");  // empty: taken
    QTest::newRow("ff") << "ff"
                        << "";
    QTest::newRow("7") << "7"
                       << "";
    QTest::newRow("00") << "00"
                        << "";
    // Sent as %A000080600 (100) and %A0GG... before.
    QTest::newRow("100") << "100"
                         << "数据超出范围：有效范围是 00–FF/Out of range: valid range 00–FF";
    QTest::newRow("GG") << "GG"
                        << "数据非法：有效范围是 00–FF/Invalid data: valid range 00–FF";
    QTest::newRow("empty") << ""
                           << "没有输入数据：有效范围是 00–FF/Nothing entered: valid range 00–FF";
  }

  // The old text is removed with select-all and Backspace before typing, so each row starts from
  // an empty edit. An accepted address is handed back verbatim, so "ff" stays lower case.
  void AddressDialogTakesOnlyAnAddressFrom00ToFF() {
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    CapturedMessages messages;
    AddressBaudDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.AddressEdit()->selectAll();
    QTest::keyClick(dialog.AddressEdit(), Qt::Key_Backspace);
    QTest::keyClicks(dialog.AddressEdit(), typed);
    QTest::keyClick(dialog.AddressEdit(), Qt::Key_Return);  // OK is the default button
    if (refusal.isEmpty()) {
      QVERIFY(messages.shown.empty());
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QCOMPARE(dialog.new_address, typed);
      return;
    }
    // Still open, told why, the text selected for mending; nothing handed back.
    QVERIFY(dialog.isVisible());
    QCOMPARE(static_cast<int>(messages.shown.size()), 1);
    QCOMPARE(messages.shown.front().text, refusal);
    // Before the dialog first closes, result() is 0, the value of Rejected. This check therefore
    // only shows that the dialog was not accepted.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.new_address, QStringLiteral("01"));  // as it opened
    // The whole typed text is left selected, so the next keystroke replaces it. For the empty row,
    // both sides are empty.
    QCOMPARE(dialog.AddressEdit()->selectedText(), typed);
  }

  // The rows tie the leading digit of params to the range named in the refusal: 0 gives
  // -32768–65535, 1 gives the 24-bit range, 2 LONG, 3 float and 4 64-bit. In hex, 1A2B fits and
  // 1A2B3C does not. 64-bit hex FFFFFFFFFFFFFFFF is taken, while decimal 9223372036854775808 is
  // refused. A float with a comma or 1e39 is refused.
  void ValueDialogRefusesWhatTheRecordsTypeCannotHold_data() {
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("radix");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("range");  // empty: taken
    const QString dec = QStringLiteral("10进制");
    const QString hex = QStringLiteral("16进制");
    QTest::newRow("decimal 65535") << "0[1]0" << dec << "65535"
                                   << "";
    QTest::newRow("decimal 65536") << "0[1]0" << dec << "65536"
                                   << "-32768–65535";
    QTest::newRow("decimal 70000") << "0[1]0" << dec << "70000"
                                   << "-32768–65535";
    QTest::newRow("decimal abc") << "0[1]0" << dec << "abc"
                                 << "-32768–65535";
    QTest::newRow("decimal 3.5") << "0[1]0" << dec << "3.5"
                                 << "-32768–65535";
    QTest::newRow("hex 1A2B") << "0[1]0" << hex << "1A2B"
                              << "";
    QTest::newRow("hex 1A2B3C") << "0[1]0" << hex << "1A2B3C"
                                << "0000–FFFF";
    QTest::newRow("24-bit") << "1[1]0" << dec << "16777216"
                            << "-8388608–16777215";
    QTest::newRow("LONG 2147483647") << "2[1]0" << dec << "2147483647"
                                     << "";
    QTest::newRow("LONG 2147483648") << "2[1]0" << dec << "2147483648"
                                     << "-2147483648–2147483647";
    QTest::newRow("float 3.14") << "3[1]0" << dec << "3.14"
                                << "";
    QTest::newRow("float 3,14") << "3[1]0" << dec << "3,14"
                                << "-3.4028235E38–3.4028235E38";
    QTest::newRow("float abc") << "3[1]0" << dec << "abc"
                               << "-3.4028235E38–3.4028235E38";
    QTest::newRow("float 1e39") << "3[1]0" << dec << "1e39"
                                << "-3.4028235E38–3.4028235E38";
    QTest::newRow("64-bit") << "4[1]0" << dec << "9223372036854775808"
                            << "-9223372036854775808–9223372036854775807";
    QTest::newRow("64-bit hex") << "4[1]0" << hex << "FFFFFFFFFFFFFFFF"
                                << "";
  }

  // The dialog decides nothing by itself: on Return it asks value_problem. Here value_problem
  // forwards to ModbusValueProblem with a protocol-2 record built from the row's params and radix.
  void ValueDialogRefusesWhatTheRecordsTypeCannotHold() {
    QFETCH(QString, params);
    QFETCH(QString, radix);
    QFETCH(QString, typed);
    QFETCH(QString, range);
    qelmor::LibraryRecord record;
    record.protocol = 2;
    record.params = params.toStdU16String();
    record.radix = radix.toStdU16String();
    CapturedMessages messages;
    ValueDialog dialog;
    // The lambda holds the record by reference. This is fine because the record is declared before
    // the dialog and outlives it.
    dialog.value_problem = [&record](const std::u16string& value) {
      return qelmor::ModbusValueProblem(record, value);
    };
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClicks(dialog.ValueEdit(), typed);
    QTest::keyClick(dialog.ValueEdit(), Qt::Key_Return);
    if (range.isEmpty()) {
      QVERIFY(messages.shown.empty());
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QCOMPARE(dialog.value_text, typed);
      return;
    }
    QVERIFY(dialog.isVisible());
    QCOMPARE(static_cast<int>(messages.shown.size()), 1);
    // Only the end of the message is compared, so any prefix such as the problem kind may vary
    // between rows.
    QVERIFY2(messages.shown.front().text.endsWith(QStringLiteral("valid range ") + range),
             qPrintable(messages.shown.front().text));
    QCOMPARE(dialog.value_text, QString());
    // Mended, the value is taken.
    dialog.ValueEdit()->setText(QStringLiteral("1"));
    QTest::keyClick(dialog.ValueEdit(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.value_text, QStringLiteral("1"));
  }

  // label_text and value_text set before show appear in label 1031 and edit 1000. The label text
  // also becomes the edit's accessible name.
  void ValueDialogShowsTheRecordsLabelAndValue() {
    ValueDialog dialog;
    dialog.label_text = QStringLiteral("设定值：");
    dialog.value_text = QStringLiteral("7");
    dialog.show();
    CheckCommonParts(&dialog);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("1031"))->text(), QStringLiteral("设定值："));
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("1000"));
    QCOMPARE(edit->text(), QStringLiteral("7"));
    QCOMPARE(edit->accessibleName(), QStringLiteral("设定值："));
    // An empty name makes findChild match any name, so this only requires some QLabel to be a
    // direct child of the dialog.
    QVERIFY(dialog.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly));

    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("12"));
    QCOMPARE(dialog.value_text, QStringLiteral("7"));  // taken only on OK
    dialog.accept();
    QCOMPARE(dialog.value_text, QStringLiteral("12"));
  }

  // Even without label text, the edit still gets a non-empty accessible name. A reject leaves
  // value_text empty even though the edit holds "x".
  void ValueDialogWithAnEmptyLabelLeavesItBlank() {
    ValueDialog dialog;
    dialog.show();
    QCOMPARE(dialog.Label()->text(), QString());
    QCOMPARE(dialog.ValueEdit()->text(), QString());
    QVERIFY(!dialog.ValueEdit()->accessibleName().isEmpty());
    dialog.ValueEdit()->setText(QStringLiteral("x"));
    dialog.reject();
    QCOMPARE(dialog.value_text, QString());
  }

  // Only pieces ending in ';' become entries, and each is listed whole with its <code>. The
  // unterminated "no end<08>" is dropped. On show, the first entry is selected and choice is
  // overwritten with its code, here "06".
  void OptionDialogListsEntriesAndTakesTheFirstCode() {
    ChoiceDialog dialog;
    dialog.label_text = QStringLiteral("波特率：");
    dialog.choice = QStringLiteral("9600<06>;19200<07>;no end<08>");
    dialog.show();
    CheckCommonParts(&dialog);
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("1030"));
    QCOMPARE(Entries(list), QStringList({"9600<06>", "19200<07>"}));
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(dialog.choice, QStringLiteral("06"));
    QCOMPARE(dialog.Label()->text(), QStringLiteral("波特率："));
    QCOMPARE(list->accessibleName(), QStringLiteral("波特率："));
  }

  // "a<1>;b<2>;c<3>;plain;" gives four entries, and showing the dialog takes "1". Key and wheel
  // moves on the closed list change the index but not choice.
  void OptionDialogTakesTheCodeOnlyWhenTheListCloses() {
    ChoiceDialog dialog;
    dialog.choice = QStringLiteral("a<1>;b<2>;c<3>;plain;");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CloseUpComboBox* list = dialog.OptionList();
    QCOMPARE(dialog.Label()->text(), QString());

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    Wheel(list, -120);
    QVERIFY(list->currentIndex() != 0);
    QCOMPARE(dialog.choice, QStringLiteral("1"));

    // Resetting to index 0 makes the two-step pick end at index 2, "c<3>", whose code is "3".
    list->setCurrentIndex(0);
    PickWithOpenList(list, 2);
    QCOMPARE(list->currentIndex(), 2);
    QCOMPARE(dialog.choice, QStringLiteral("3"));

    // One step down from index 2 lands on "plain", which has no <...>, so choice becomes empty and
    // accept keeps it empty.
    PickWithOpenList(list, 1);
    QCOMPARE(dialog.choice, QString());  // "plain" has no code
    dialog.accept();
    QCOMPARE(dialog.choice, QString());
  }

  // Without any ';', no entry exists, nothing is selected, and choice is still cleared on show.
  void OptionDialogWithoutEntriesSelectsNothing() {
    ChoiceDialog dialog;
    dialog.choice = QStringLiteral("no entry at all");
    dialog.show();
    QCOMPARE(dialog.OptionList()->count(), 0);
    QCOMPARE(dialog.OptionList()->currentIndex(), -1);
    QCOMPARE(dialog.choice, QString());
    dialog.accept();
    QCOMPARE(dialog.choice, QString());
  }
};

// Runs every private slot in order, feeding each _data slot's rows to its test of the same name.
QTEST_MAIN(ZdyDialogsTest)
#include "custom_data_dialogs_test.moc"
