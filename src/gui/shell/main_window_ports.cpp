// SPDX-License-Identifier: GPL-3.0-or-later
// The window's connection panel: opening and closing the port, the port list
// and its scans, hot-plug notices and reconnecting a port whose device went.

#include <QComboBox>
#include <QLineEdit>

#include <utility>
#include <vector>

#include "consoles/console_messages.h"
#include "gui/common/after_first_paint.h"
#include "gui/common/message_box.h"
#include "gui/common/window_inbox.h"
#include "gui/consoles/character_console_view.h"
#include "gui/consoles/form_controls.h"
#include "gui/consoles/modbus_console_view.h"
#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/main_window.h"
#include "gui/shell/open_error_text.h"
#include "gui/shell/recent_ports_setting.h"
#include "gui/shell/reconnect_setting.h"
#include "serial/network_port.h"
#include "serial/port_enumerator.h"
#include "serial/port_paths.h"
#include "serial/port_watcher.h"

namespace qelmor::gui {

namespace id = ribbon_id;

void MainWindow::OnPortToggle() {
  if (session.opening()) return;
  if (session.open()) {
    reopen_timer.stop();
    session.Close();
    RefreshPortButton();
    return;
  }
  OnPortOpen();
}

void MainWindow::OnPortOpen() {
  if (session.opening()) return;
  TakeTypedPort();
  QComboBox* port_combo = ribbon->Combo(id::kPortCombo);
  const QString name = port_combo->currentIndex() >= 0 ? port_combo->currentText() : QString();
  // Looked up here: the list belongs to the window's thread.
  const std::u16string path = session.DevicePath(name.toStdU16String());
  // The ribbon's lists in the order of the line's tables.
  qelmor::LineSettings line;
  if (!qelmor::LineSettingsOfIndices(ribbon->Combo(id::kBaudCombo)->currentIndex(),
                                     ribbon->Combo(id::kParityCombo)->currentIndex(),
                                     ribbon->Combo(id::kDataBitsCombo)->currentIndex(),
                                     ribbon->Combo(id::kStopBitsCombo)->currentIndex(), line)) {
    ShowOpenFailure(path, qelmor::OpenError::kOther, {});
    return;
  }
  session.set_line(line);
  opening_name = name;
  opening_path = path;
  session.Open(path);
  EnableWhileClosed();
  // A network port may take a while; a local one opens at once, without a flash.
  QTimer::singleShot(200, this, [this] {
    if (session.opening()) setCursor(Qt::BusyCursor);
  });
}

void MainWindow::FinishOpen(bool ok) {
  unsetCursor();
  if (!ok) {
    ShowOpenFailure(opening_path, port.last_open_error(), port.last_open_detail());
  } else {
    RememberRecentPort(ToQString(session.RecentFormOf(opening_name.toStdU16String())));
    FillPortCombo();
    QComboBox* port_combo = ribbon->Combo(id::kPortCombo);
    port_combo->setCurrentIndex(port_combo->findText(opening_name));
  }
  RefreshPortButton();
}

void MainWindow::ShowOpenFailure(const std::u16string& path, qelmor::OpenError why,
                                 const std::string& detail) {
  ShowMessage(this, Message{QStringLiteral("串口打开失败/Failed to open serial port"),
                            QStringLiteral("提示/Hint"), MessageIcon::kNone,
                            OpenErrorText(why, ToQString(path), detail)});
}

void MainWindow::RefreshPortButton() {
  if (session.open()) {
    ribbon->SetLargeImage(id::kPortToggle, 8);
    ribbon->SetButtonText(id::kPortToggle, QStringLiteral("关闭/OFF"));
  } else {
    ribbon->SetLargeImage(id::kPortToggle, 7);
    ribbon->SetButtonText(id::kPortToggle, QStringLiteral("打开/ON"));
  }
  EnableWhileClosed();
  ribbon->repaint();
}

void MainWindow::EnableWhileClosed() {
  for (int id : {id::kPortCombo, id::kBaudCombo, id::kParityCombo, id::kDataBitsCombo,
                 id::kStopBitsCombo, id::kPortScan}) {
    ribbon->SetCommandEnabled(id, CommandEnabled(id));
  }
}

void MainWindow::OnPortScan() {
  if (session.scanning()) return;
  if (session.scan_listed()) {
    session.ListStandardPorts();
    ribbon->SetSmallImage(id::kPortScan, 2);
    FillPortCombo();
    return;
  }
  session.Scan([this](const ScannedNames& names) { ShowScan(names); });
}

void MainWindow::ShowScan(const ScannedNames& names) {
  // The port may have opened meanwhile: its list stays as it is.
  if (session.open() || session.opening()) return;
  session.ListScanned(names);
  ribbon->SetSmallImage(id::kPortScan, 3);
  FillPortCombo();
}

void MainWindow::FillPortCombo() {
  std::vector<std::u16string> recent;
  for (const QString& used : ReadRecentPorts()) {
    recent.push_back(used.toStdU16String());
  }
  std::vector<std::u16string> kept;
  for (const QString& friendly : permanent_ports) kept.push_back(friendly.toStdU16String());
  QComboBox* combo = ribbon->Combo(id::kPortCombo);
  combo->clear();
  for (const qelmor::PortSession::PortChoice& choice : session.PortChoices(recent, kept)) {
    combo->addItem(ToQString(choice.name));
    if (choice.recent && qelmor::PortPathMissing(choice.path))
      MarkMissingPort(combo, combo->count() - 1, ToQString(choice.path));
  }
  combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void MainWindow::AcceptTypedPorts() {
  QComboBox* combo = ribbon->Combo(id::kPortCombo);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  // What is typed is what opens: completing inline from the list would turn
  // /dev/ttyUSB1 into a listed /dev/ttyUSB10 at Enter. The list stays to pick from.
  combo->setCompleter(nullptr);
  combo->lineEdit()->setAccessibleName(combo->accessibleName());
  combo->lineEdit()->setToolTip(QStringLiteral(
      "选择或输入串口：COM3、/dev/ttyUSB0、/dev/serial/by-id/…、tcp://主机:端口、rfc2217://"
      "主机:端口/"
      "Pick or type a port: COM3, /dev/ttyUSB0, /dev/serial/by-id/…, tcp://HOST:PORT, "
      "rfc2217://HOST:PORT"));
  connect(combo->lineEdit(), &QLineEdit::editingFinished, this, &MainWindow::TakeTypedPort);
}

void MainWindow::TakeTypedPort() {
  QComboBox* combo = ribbon->Combo(id::kPortCombo);
  const QString text = combo->currentText().trimmed();
  if (text.isEmpty()) return;
  const int listed = combo->findText(text);
  if (listed >= 0) {
    combo->setCurrentIndex(listed);
    return;
  }
  session.AddTypedPort(text.toStdU16String());
  combo->insertItem(0, text);
  combo->setCurrentIndex(0);
}

void MainWindow::SetPortEnumerator(std::unique_ptr<qelmor::PortEnumerator> enumerator) {
  session.SetEnumerator(std::move(enumerator));
}

void MainWindow::WatchPortsOncePainted() {
  // udev (or the device notices) and their thread wait until the window is
  // on the screen; a watcher set meanwhile (tests) is kept.
  RunAfterFirstPaint(this, [this] {
    if (!port_watcher) SetPortWatcher(qelmor::MakeSystemPortWatcher());
  });
}

void MainWindow::SetPortWatcher(std::unique_ptr<qelmor::PortWatcher> watcher) {
  port_watcher = std::move(watcher);
  // Told on the watcher's thread; handled on this one, a burst of notices
  // (one adapter makes several) as one.
  port_watcher->Start([send = inbox->MakeSender(), this] {
    send([this] {
      if (!ports_changed.isActive()) ports_changed.start();
    });
  });
}

void MainWindow::RefreshScan(const ScannedNames& names) {
  QComboBox* combo = ribbon->Combo(id::kPortCombo);
  const std::u16string selected = combo->currentText().toStdU16String();
  session.TakeRescan(names, selected);
  FillPortCombo();
  combo->setCurrentIndex(combo->findText(ToQString(selected)));
}

void MainWindow::OnGap(const std::u16string& note) {
  NoteGap(note);
  // While the device is away it is tried again every kReopenInterval too.
  if (session.waiting()) {
    reopen_timer.start();
  } else {
    reopen_timer.stop();
  }
}

void MainWindow::OnClosedAsGone(const std::string& detail) {
  const QString name = ribbon->Combo(id::kPortCombo)->currentText();
  RefreshPortButton();
  // The device's own word on why it went (a port server that flooded, one
  // that hung up) says more than a guess from the port's kind.
  const QString why =
      !detail.empty()
          ? QString::fromStdString(detail) + QStringLiteral("\n串口已关闭/The port is closed：%1")
      : qelmor::IsNetworkPortText(name.toStdU16String())
          ? QStringLiteral("与串口服务器的连接已断开，串口已关闭/The connection to the port server "
                           "was lost; the port is closed：%1")
          : QStringLiteral("设备已拔出或断开，串口已关闭/The device was unplugged or "
                           "disconnected; the port is closed：%1");
  ShowMessage(this, Message{ToQString(qelmor::kPortGone), QStringLiteral("提示/Hint"),
                            MessageIcon::kNone, why.arg(name)});
}

void MainWindow::NoteGap(const std::u16string& text) {
  for (qelmor::ConsoleProtocol protocol :
       {qelmor::ConsoleProtocol::kCharacter, qelmor::ConsoleProtocol::kModbus}) {
    ConsoleBinding& binding = protocol == qelmor::ConsoleProtocol::kCharacter
                                  ? char_view->Binding()
                                  : modbus_view->Binding();
    if (protocol == current_protocol || binding.loop_running()) binding.AddNote(text);
  }
}

void MainWindow::SetReconnect(bool on) {
  session.set_reconnect(on);
  ribbon->SetChecked(id::kReconnect, on);
  StoreReconnect(on);
}

void MainWindow::AddPermanentPort(const QString& friendly_name) {
  permanent_ports << friendly_name;
  FillPortCombo();
  QComboBox* combo = ribbon->Combo(id::kPortCombo);
  combo->setCurrentIndex(combo->findText(friendly_name));
}

}  // namespace qelmor::gui
