// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "扫描从站/Scan slaves": the ranges to scan, the devices found as they come,
// progress and the time left. The scan runs on the port's worker; the window
// only shows what it reports. One click applies a found device's id and line
// to the ribbon. It looks for Modbus slaves, or for character modules
// ("$AAM" at every address) across the rates and frames chosen.

#include <QDialog>

#include <atomic>
#include <memory>

#include "consoles/module_scan.h"
#include "consoles/slave_scan.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace qelmor {
class PortSession;
}

namespace qelmor::gui {

class WindowInbox;

class SlaveScanDialog : public QDialog {
  Q_OBJECT

 public:
  // `session` must outlive the dialog; its port be open while a scan runs.
  SlaveScanDialog(PortSession& session, QWidget* parent = nullptr);
  ~SlaveScanDialog() override;

  // Reads the lists; a bad one is named in the status line and gets the
  // focus. Otherwise the scan starts on the port's worker.
  void Start();
  // Ends a running scan within a few milliseconds; the list stays.
  void Cancel();
  bool running() const { return cancelled != nullptr; }

  QLineEdit* IdsEdit() const { return ids_edit; }
  QLineEdit* BaudsEdit() const { return bauds_edit; }
  QLineEdit* FormatsEdit() const { return formats_edit; }
  QSpinBox* TimeoutBox() const { return timeout_box; }
  // Modbus slaves (0) or character modules (1).
  QComboBox* KindCombo() const { return kind_combo; }
  QTreeWidget* FoundList() const { return found_list; }
  QPushButton* StartButton() const { return start_button; }
  QPushButton* ApplyButton() const { return apply_button; }
  QProgressBar* Progress() const { return progress; }
  QLabel* Status() const { return status; }

 signals:
  // A found device's settings, for the ribbon: slave id, baud rate and the
  // ribbon's parity and stop-bit indices (8 data bits). Baud 0 for a unit
  // on a Modbus TCP server: the id alone; slave id -1 for a character
  // module: the line alone.
  void applyRequested(int slave_id, unsigned baud, int parity_index, int stop_index);

 protected:
  // Esc cancels a running scan before it closes the dialog.
  void reject() override;

 private:
  void Found(const FoundDevice& device);
  void FoundOne(const FoundModule& module, const ScanFormat& format);
  void Stepped(const ScanProgress& step);
  void Ended(const ScanResult& result, bool ran);
  // Starts the worker's job for a plan read whole.
  void StartSlaves(const ScanPlan& plan);
  void StartModules(const ScanPlan& plan);
  bool LookingForModules() const;
  void ApplySelected();
  void ShowRunning();
  // The port is a Modbus TCP server: unit ids only, no rates or frames.
  bool OnServer() const;

  PortSession& session;
  WindowInbox* inbox;
  // Set while a scan runs; the worker's job stops once it is true.
  std::shared_ptr<std::atomic<bool>> cancelled;
  QLineEdit* ids_edit;
  QLineEdit* bauds_edit;
  QLineEdit* formats_edit;
  QComboBox* kind_combo;
  QComboBox* function_combo;
  QSpinBox* address_box;
  QSpinBox* timeout_box;
  QPushButton* start_button;
  QPushButton* apply_button;
  QProgressBar* progress;
  QLabel* time_left;
  QLabel* status;
  QTreeWidget* found_list;
};

}  // namespace qelmor::gui
