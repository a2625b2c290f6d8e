// SPDX-License-Identifier: GPL-3.0-or-later
// The window's register table: built when first shown, so start-up pays
// nothing for it, and shown in the consoles' place; its workspace files
// carry the ribbon's line settings.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "gui/registers/register_table_view.h"
#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/console_splitter.h"
#include "gui/shell/main_window.h"

namespace qelmor::gui {

namespace id = ribbon_id;

namespace {

// The ribbon's parity items, E, O, N in this order.
constexpr char kParities[] = {'E', 'O', 'N'};
constexpr int kFewestDataBits = 6;

}  // namespace

void MainWindow::OnRegisterTable() {
  if (!register_view) {
    register_view = new RegisterTableView(session, splitter);
    register_view->SetPortGoneHandler([this] { session.DeviceGone(); });
    register_view->current_line = [this] { return RibbonLine(); };
    register_view->apply_line = [this](const qelmor::WorkspaceLine& line) {
      ApplyRibbonLine(line);
    };
    for (QAction* action : {register_view->log_action, register_view->chart_action})
      connect(action, &QAction::toggled, this, &MainWindow::ShowDataState);
  }
  splitter->ShowInstead(register_view, current_protocol);
  ShowDataState();
  register_view->Table()->setFocus(Qt::ShortcutFocusReason);
}

void MainWindow::OpenWorkspaceFile(const QString& path) {
  OnRegisterTable();
  register_view->OpenWorkspace(path);
}

qelmor::WorkspaceLine MainWindow::RibbonLine() const {
  qelmor::WorkspaceLine line;
  QComboBox* port_combo = ribbon->Combo(id::kPortCombo);
  const QString name = port_combo->currentText();
  const std::u16string path = session.DevicePath(name.toStdU16String());
  // The device path, which reads the same on the next start; a typed one as typed.
  line.port = path.empty() ? name.toStdString() : QString::fromStdU16String(path).toStdString();
  line.baud = ribbon->Combo(id::kBaudCombo)->currentText().toUInt();
  const int parity = ribbon->Combo(id::kParityCombo)->currentIndex();
  if (parity >= 0 && parity < 3) line.parity = kParities[parity];
  line.data_bits = kFewestDataBits + std::max(0, ribbon->Combo(id::kDataBitsCombo)->currentIndex());
  line.stop_bits = 1 + std::max(0, ribbon->Combo(id::kStopBitsCombo)->currentIndex());
  line.response_timeout_ms = port.response_timeout_ms;
  return line;
}

void MainWindow::ApplyRibbonLine(const qelmor::WorkspaceLine& line) {
  // An open port keeps its line: the polls run on it as it is.
  if (session.open() || session.opening()) return;
  if (!line.port.empty()) {
    QComboBox* port_combo = ribbon->Combo(id::kPortCombo);
    port_combo->setEditText(QString::fromStdString(line.port));
    TakeTypedPort();
  }
  const int baud = ribbon->Combo(id::kBaudCombo)->findText(QString::number(line.baud));
  if (baud >= 0) ribbon->Combo(id::kBaudCombo)->setCurrentIndex(baud);
  for (int i = 0; i < 3; ++i) {
    if (kParities[i] == line.parity) ribbon->Combo(id::kParityCombo)->setCurrentIndex(i);
  }
  ribbon->Combo(id::kDataBitsCombo)->setCurrentIndex(line.data_bits - kFewestDataBits);
  ribbon->Combo(id::kStopBitsCombo)->setCurrentIndex(line.stop_bits - 1);
  port.response_timeout_ms = line.response_timeout_ms;
}

}  // namespace qelmor::gui
