// SPDX-License-Identifier: GPL-3.0-or-later
// The slave scan's dialog and what applying a found device does to the
// ribbon and the port.

#include <QComboBox>
#include <QLineEdit>

#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/main_window.h"
#include "gui/shell/slave_scan_dialog.h"

namespace qelmor::gui {

namespace id = ribbon_id;

void MainWindow::OnScanSlaves() {
  auto* dialog = new SlaveScanDialog(session, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &SlaveScanDialog::applyRequested, this, &MainWindow::ApplyFoundDevice);
  dialog->open();
}

void MainWindow::ApplyFoundDevice(int slave_id, unsigned baud, int parity_index, int stop_index) {
  if (slave_id >= 0) {  // a character module brings its line alone
    ribbon->SlaveEdit()->setText(
        QStringLiteral("%1").arg(slave_id, 2, 16, QLatin1Char('0')).toUpper());
    ParseSlaveId(false);
  }
  if (baud == 0) return;  // a unit on a Modbus TCP server: no line to set
  // The line's lists are fixed while the port is open: it is opened again on them.
  const bool was_open = session.open();
  if (was_open) OnPortToggle();
  ribbon->Combo(id::kBaudCombo)->setCurrentIndex(qelmor::BaudIndexOfRate(baud));
  ribbon->Combo(id::kParityCombo)->setCurrentIndex(parity_index);
  ribbon->Combo(id::kDataBitsCombo)
      ->setCurrentIndex(qelmor::IndexInTable(qelmor::kDataBitCounts, 8));
  ribbon->Combo(id::kStopBitsCombo)->setCurrentIndex(stop_index);
  if (was_open) OnPortOpen();
}

}  // namespace qelmor::gui
