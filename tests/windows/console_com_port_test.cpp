// SPDX-License-Identifier: GPL-3.0-or-later
// The window's two consoles on COM5 under Wine, which the prefix maps to the
// pseudo-terminal of qelmor-sim (console_com_port_test.sh): the exchanges go
// through the Win32 serial device as on Windows.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>

#include "captured_messages.h"
#include "consoles/port_session.h"
#include "gui/consoles/character_console_view.h"
#include "gui/consoles/control_ids.h"
#include "gui/consoles/modbus_console_view.h"
#include "serial/serial_port.h"

namespace character_control = qelmor::gui::character_control;
namespace modbus_control = qelmor::gui::modbus_control;
using qelmor::gui::CharacterConsoleView;
using qelmor::gui::ModbusConsoleView;

namespace {

// The controls carry their dialog id as object name.
template <class T>
T* Control(QWidget& view, int id) {
  return view.findChild<T*>(QString::number(id));
}

}  // namespace

class ConsoleComPortTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    port.ports.ListStandardPorts();
    // COM5, 115200 8N1, as the simulator serves it.
    QVERIFY(port.Open(u"COM5", qelmor::EightNoneOne(115200)));
  }
  void cleanup() { port.Close(); }

  void CharacterConsoleGetsTheModuleName() {
    CapturedMessages messages;
    CharacterConsoleView view(session);
    Control<QLineEdit>(view, character_control::kCommandEdit)->setText(QStringLiteral("$01M"));
    Control<QPushButton>(view, character_control::kSendButton)->click();
    QTRY_COMPARE_WITH_TIMEOUT(Control<QLineEdit>(view, character_control::kResponseEdit)->text(),
                              QStringLiteral("!017017\r"), 10000);
    QVERIFY(messages.shown.empty());
  }

  void ModbusConsoleGetsARegister() {
    CapturedMessages messages;
    ModbusConsoleView view(session);
    view.ShowRequest(1, 3, 0, 1, u"", u"");
    view.SetReplyFormat(0);
    Control<QPushButton>(view, modbus_control::kSendButton)->click();
    QTRY_VERIFY_WITH_TIMEOUT(Control<QPlainTextEdit>(view, modbus_control::kResponseEdit)
                                 ->toPlainText()
                                 .startsWith(QStringLiteral("01 03 02 00 00 b8 44")),
                             10000);
    QVERIFY(messages.shown.empty());
  }

 private:
  // The test opens the port itself: the session hands nothing back.
  qelmor::PortSession session{[](std::function<void()>) {}, {}};
  qelmor::SerialPort& port = session.port();
};

QTEST_MAIN(ConsoleComPortTest)
#include "console_com_port_test.moc"
