// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a Modbus TCP server (pymodbus's): the Modbus console sends
// unit id and PDU under an MBAP header and shows the frame as sent; the
// library tree builds requests without a CRC; the character console and the
// address search say that they need a serial line.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

#include "../serial/loopback_server.h"
#include "gui/consoles/character_console_view.h"
#include "gui/consoles/control_ids.h"
#include "gui/consoles/modbus_console_view.h"
#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/slave_scan_dialog.h"
#include "serial/serial_port.h"
#include "shell_fixture.h"

namespace id = qelmor::gui::ribbon_id;
namespace character_control = qelmor::gui::character_control;
namespace modbus_control = qelmor::gui::modbus_control;
using qelmor::gui::CharacterConsoleView;
using qelmor::gui::MainWindow;
using qelmor::gui::ModbusConsoleView;

namespace {

// Starts a pymodbus-based server process on a free local port, points the port combo at a
// modbus-tcp URL and opens it, then drives the Modbus console, the character console, the address
// search and the slave scan dialog over that connection. Each case waits for the asynchronous open
// before talking, closes the port with a second toggle at the end, and removes the recent-ports
// entry the open stored. Controls are found through Control by object names made from their
// numeric ids, and window messages are counted through shell_test::Messages.
const QString kNeedsSerialLine = QStringLiteral(
    "字符协议需要串口/The character protocol needs a serial line: a Modbus TCP server takes "
    "Modbus requests only");

template <typename T>
T* Control(QWidget& view, int id) {
  // The views name their controls by decimal id; an absent control gives nullptr.
  return view.findChild<T*>(QString::number(id));
}

}  // namespace

class ModbusTcpTest : public QObject {
  Q_OBJECT

 private slots:
  void theConsolesOnAModbusTcpServer() {
    const uint16_t tcp = qelmor::test::FreePort();
    qelmor::test::Server server(
        {"/usr/bin/python3", QELMOR_MODBUS_TCP_PEERS, "pymodbus", std::to_string(tcp)}, tcp);
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    window.session.port().response_timeout_ms = 2000;  // Python on a loaded machine
    window.session.port().fast_read = true;
    const QString url = QStringLiteral("modbus-tcp://127.0.0.1:%1").arg(tcp);
    window.Ribbon().Combo(id::kPortCombo)->lineEdit()->setText(url);
    window.OnPortToggle();
    QTRY_VERIFY(!window.PortOpening());
    QVERIFY2(window.session.port().opened, window.session.port().last_open_detail().c_str());
    QVERIFY(window.session.port().modbus_tcp());

    // The library tree's request: unit id and PDU, no CRC.
    window.OnCommand(id::kModbusProtocol);
    ModbusConsoleView& modbus = window.ModbusConsole();
    // Unit 1, function 3, address 2 and count 2 fill the edit as 01 03 00 02 00 02: address and
    // count take two bytes each and no CRC follows.
    modbus.ShowRequest(1, 3, 2, 2, u"", u"16进制");
    QPlainTextEdit* command = Control<QPlainTextEdit>(modbus, modbus_control::kCommandEdit);
    QCOMPARE(command->toPlainText(), QStringLiteral("01 03 00 02 00 02 "));
    // Format 1 shows the reply as the two register values, 0002 and 0003; format 0 below shows the
    // whole frame.
    modbus.SetReplyFormat(1);
    Control<QPushButton>(modbus, modbus_control::kSendButton)->click();
    QPlainTextEdit* response = Control<QPlainTextEdit>(modbus, modbus_control::kResponseEdit);
    QTRY_COMPARE_WITH_TIMEOUT(response->toPlainText(), QStringLiteral("0002 0003 "), 10000);
    const QString record =
        Control<QPlainTextEdit>(modbus, modbus_control::kRecordEdit)->toPlainText();
    // The record shows the MBAP header added in front: transaction 1, protocol 0, length 6 for the
    // unit id plus five PDU bytes.
    QVERIFY2(record.contains(
                 QStringLiteral("发送/Send：00 01 00 00 00 06 01 03 00 02 00 02  回复/Reply：0002 0003 ")),
             qPrintable(record));

    // A frame typed with an RTU CRC is refused with the reason.
    command->setPlainText(QStringLiteral("01 03 00 00 00 01 84 0a"));
    Control<QPushButton>(modbus, modbus_control::kSendButton)->click();
    // Exactly one message, the refusal; nothing was sent.
    QTRY_COMPARE(messages.shown.size(), std::size_t{1});
    QVERIFY(messages.shown.back().text.contains(QStringLiteral("A Modbus TCP request has no CRC")));

    // Unit 0 is read as typed, and the response shows the frame as received.
    modbus.ShowRequest(0, 3, 7, 1, u"", u"16进制");
    QCOMPARE(command->toPlainText(), QStringLiteral("00 03 00 07 00 01 "));
    modbus.SetReplyFormat(0);
    Control<QPushButton>(modbus, modbus_control::kSendButton)->click();
    // The reply carries transaction 2, so the refused frame used no transaction id; length 5
    // covers unit 0, function 3, byte count 2 and the value 00 07.
    QTRY_COMPARE_WITH_TIMEOUT(response->toPlainText(),
                              QStringLiteral("00 02 00 00 00 05 00 03 02 00 07 "), 10000);

    // The character console and the address search send nothing.
    window.OnCommand(id::kCharProtocol);
    CharacterConsoleView& characters = window.CharConsole();
    Control<QLineEdit>(characters, character_control::kCommandEdit)
        ->setText(QStringLiteral("$01M"));
    Control<QPushButton>(characters, character_control::kSendButton)->click();
    // Each refusal adds one message while the port stays open, taking the count to 2 and then 3.
    QTRY_COMPARE(messages.shown.size(), std::size_t{2});
    QCOMPARE(messages.shown.back().text, kNeedsSerialLine);
    window.StartSearch();
    QTRY_COMPARE(messages.shown.size(), std::size_t{3});
    QCOMPARE(messages.shown.back().text, kNeedsSerialLine);
    QVERIFY(window.session.port().opened);
    window.OnPortToggle();
    // The open stored the URL under Ports/Recent; removing it keeps later windows from offering it
    // first.
    shell_test::LookSettings().remove(QStringLiteral("Ports/Recent"));
  }

  void theSlaveScanGoesThroughTheUnitIds() {
    const uint16_t tcp = qelmor::test::FreePort();
    qelmor::test::Server server(
        {"/usr/bin/python3", QELMOR_MODBUS_TCP_PEERS, "pymodbus-units", std::to_string(tcp)}, tcp);
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    window.Ribbon()
        .Combo(id::kPortCombo)
        ->lineEdit()
        ->setText(QStringLiteral("modbus-tcp://127.0.0.1:%1").arg(tcp));
    window.OnPortToggle();
    QTRY_VERIFY(!window.PortOpening());
    QVERIFY2(window.session.port().opened, window.session.port().last_open_detail().c_str());
    // Kept to show below that Apply leaves the rate untouched.
    const int baud_index = window.Ribbon().Combo(id::kBaudCombo)->currentIndex();

    window.OnCommand(id::kScanSlaves);
    auto* dialog = window.findChild<qelmor::gui::SlaveScanDialog*>();
    QVERIFY(dialog);
    // A server has no line: its rates and frames are not asked for, nor read.
    QVERIFY(!dialog->BaudsEdit()->isEnabled());
    QVERIFY(!dialog->FormatsEdit()->isEnabled());
    QVERIFY(dialog->BaudsEdit()->toolTip().contains(QStringLiteral("unit id alone")));
    // Invalid text in the disabled rates field must be ignored, not refused.
    dialog->BaudsEdit()->setText(QStringLiteral("not a rate"));
    // Ids 1 to 6 plus 200 make seven, the progress maximum checked below.
    dialog->IdsEdit()->setText(QStringLiteral("1-6,200"));
    dialog->TimeoutBox()->setValue(2000);  // Python on a loaded machine
    dialog->Start();
    QVERIFY(dialog->running());
    QCOMPARE(dialog->Progress()->maximum(), 7);
    QVERIFY(!dialog->BaudsEdit()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->running(), 60000);
    QTreeWidget* list = dialog->FoundList();
    // Only units 1, 5 and 200 answer, listed in ascending order.
    QCOMPARE(list->topLevelItemCount(), 3);
    const char* const ids[] = {"1", "5", "200"};
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(list->topLevelItem(i)->text(0), QString::fromLatin1(ids[i]));
      // A dash stands where a line's rate would be.
      QCOMPARE(list->topLevelItem(i)->text(1), QStringLiteral("—"));
      QCOMPARE(list->topLevelItem(i)->text(5), QStringLiteral("qelmor tests; PMU; 3.0"));
    }
    QVERIFY(!dialog->BaudsEdit()->isEnabled());
    QVERIFY(dialog->IdsEdit()->isEnabled());

    // Apply sets the unit id alone; the connection stays as it is.
    list->setCurrentItem(list->topLevelItem(2));
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    // Unit 200 appears in the slave edit in hex as C8.
    QCOMPARE(window.Ribbon().SlaveEdit()->text(), QStringLiteral("C8"));
    QCOMPARE(window.Ribbon().Combo(id::kBaudCombo)->currentIndex(), baud_index);
    QVERIFY(!window.PortOpening());
    QVERIFY(window.session.port().opened);
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Escape closes the dialog; QTRY waits until it is removed from the window's children.
    QTRY_VERIFY(window.findChild<qelmor::gui::SlaveScanDialog*>() == nullptr);
    window.OnPortToggle();
    shell_test::LookSettings().remove(QStringLiteral("Ports/Recent"));
  }
};

QELMOR_SHELL_TEST_MAIN(ModbusTcpTest)
#include "modbus_tcp_test.moc"
