// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's only window: the ribbon across the top, the splitter with the
// library tree and the consoles below it, no menu bar and no status bar. It
// owns the serial port and routes every command of the ribbon and of the
// keyboard accelerators. The connection's rules are its PortSession's; the
// window binds the ribbon's port controls to it.

#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "consoles/address_search.h"
#include "consoles/exchange_turns.h"
#include "consoles/port_session.h"
#include "consoles/workspace_file.h"
#include "library/library_record.h"
#include "serial/serial_port.h"

class QShortcut;

namespace qelmor {
class PortEnumerator;
class PortWatcher;
}  // namespace qelmor
namespace qelmor::gui {

class CharacterConsoleView;
class ConsoleSplitter;
class DataPanel;
class LibraryDocument;
class LibraryTreeView;
class ModbusConsoleView;
class RegisterTableView;
class RibbonBar;
class WindowInbox;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Reads the stored look into `app_look`, then builds the window: client
  // area, ribbon, the look, the slave address "01", the accelerators and the
  // standard port list with COM1 selected.
  MainWindow(LibraryDocument& doc, unsigned& app_look, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Runs a command as its ribbon element or accelerator does; a command whose
  // element is disabled does nothing.
  void OnCommand(int id);
  bool CommandEnabled(int id) const;

  void OnPortToggle();
  // Opens on the port's worker; the outcome comes back to FinishOpen.
  void OnPortOpen();
  // An Open is on its way: the port's controls wait for it.
  bool PortOpening() const { return session.opening(); }
  void RefreshPortButton();
  void EnableWhileClosed();
  // Alternates the standard and the scanned list; the scan runs off the
  // window's thread (ScanInProgress) and the list follows when it is back.
  void OnPortScan();
  bool ScanInProgress() const { return session.scanning(); }
  void OnTreeToggle();
  void OnCharProtocol();
  void OnModbusProtocol();
  // "寄存器表/Register table" in the console's place (main_window_registers.cpp),
  // built at its first showing.
  void OnRegisterTable();
  // Null until first shown.
  RegisterTableView* RegisterTable() const { return register_view; }
  // Shows the register table with the workspace file at `path` (read off
  // this thread; a bad file gets a message box).
  void OpenWorkspaceFile(const QString& path);

  // Save, log and chart of the console shown (the ribbon's Data panel).
  DataPanel& ShownDataPanel() const;
  // The register table is shown in the console's place: the ribbon's Log and
  // Chart are the table's, and Save (a console's record) is off.
  bool TableShown() const;

  void ApplyLook(unsigned id);
  void CheckLook();
  void ShowAbout();

  // Enter in the slave edit reports each invalid character; a keystroke
  // stores the value silently.
  void ParseSlaveId(bool report_invalid);
  // Starts a search, or cancels the running one (the button pressed again).
  void StartSearch();
  void CancelSearch();
  void OnSearchTick();

  void OnReadTiming();
  // "扫描从站/Scan slaves" on the open port (main_window_scan.cpp); a found
  // device applied reopens the port on its line.
  void OnScanSlaves();
  void ApplyFoundDevice(int slave_id, unsigned baud, int parity_index, int stop_index);

  // Replaces the system port list the scan button asks (tests, demo).
  void SetPortEnumerator(std::unique_ptr<qelmor::PortEnumerator> enumerator);
  // Replaces the system's hot-plug notices (tests).
  void SetPortWatcher(std::unique_ptr<qelmor::PortWatcher> watcher);
  // A port appeared or went: the session's to judge (see
  // PortSession::PortsChanged); a rescan comes back to RefreshScan.
  void OnPortsChanged() { session.PortsChanged(); }
  // "自动重连/Reconnect": remembered in the settings.
  void SetReconnect(bool on);
  bool Reconnect() const { return session.reconnect(); }
  // Adds a port by friendly name ("name (pts/3)") that stays in the list
  // through every scan and return to the standard list, and selects it.
  void AddPermanentPort(const QString& friendly_name);

  RibbonBar& Ribbon() const { return *ribbon; }
  ConsoleSplitter& Splitter() const { return *splitter; }
  LibraryTreeView& TreeView() const { return *tree_view; }
  CharacterConsoleView& CharConsole() const { return *char_view; }
  ModbusConsoleView& ModbusConsole() const { return *modbus_view; }
  const QTimer& SearchTimer() const { return search_timer; }
  const qelmor::AddressSearch& Search() const { return search; }

  qelmor::PortSession session;
  // 1 the character console is shown, 2 the Modbus console.
  qelmor::ConsoleProtocol current_protocol = qelmor::ConsoleProtocol::kCharacter;

 protected:
  // A running loop or log would end with the window: asks first. The
  // window's place and size are kept for the next start.
  void closeEvent(QCloseEvent* event) override;

 private:
  // The session's port, as the window's own code names it.
  qelmor::SerialPort& port;
  // The ribbon's Log and Chart marks follow the shown console or table.
  void ShowDataState();
  QString save_record_tip;  // the Save button's help, while it is on
  void OnCreateClient();
  void CreateRibbon();
  void FillPortCombo();
  // The port box takes a typed port (a device path, a tcp:// or rfc2217://
  // address) on Enter or when it loses the focus.
  void AcceptTypedPorts();
  // The system's hot-plug notices, started once the window is painted.
  void WatchPortsOncePainted();
  void TakeTypedPort();
  void SwitchProtocol(qelmor::ConsoleProtocol target);
  void FinishOpen(bool ok);
  void ShowOpenFailure(const std::u16string& path, qelmor::OpenError why,
                       const std::string& detail);
  // The session's news: a gap note (the device went, or is back), or the
  // port closed as its device went.
  void OnGap(const std::u16string& note);
  void OnClosedAsGone(const std::string& detail);
  // The ribbon's line as a workspace keeps it, and back (main_window_registers.cpp).
  qelmor::WorkspaceLine RibbonLine() const;
  void ApplyRibbonLine(const qelmor::WorkspaceLine& line);
  using ScannedNames = qelmor::PortSession::Scanned;
  void ShowScan(const ScannedNames& names);
  // A hot-plug notice's rescan: the selected port stays selected, and stays
  // listed while it is away.
  void RefreshScan(const ScannedNames& names);
  // Puts `text` on the records of the consoles a gap concerns: the shown one
  // and any whose loop runs.
  void NoteGap(const std::u16string& text);

  LibraryDocument& doc;
  unsigned& app_look;
  ConsoleSplitter* splitter = nullptr;
  RibbonBar* ribbon = nullptr;
  LibraryTreeView* tree_view = nullptr;
  CharacterConsoleView* char_view = nullptr;
  ModbusConsoleView* modbus_view = nullptr;
  RegisterTableView* register_view = nullptr;

  // One probe of the search on the port's worker; its line result comes
  // back to OnProbed unless the search has ended meanwhile.
  void Probe();
  void OnProbed(unsigned generation, const qelmor::LineResult& line);
  void EndSearch(const qelmor::AddressSearch::TickResult& result);
  void ShowSearchState();

  qelmor::AddressSearch search;
  QTimer search_timer;  // timer 14
  qelmor::ExchangeTurns search_turns;
  unsigned search_generation = 0;  // one more at every end of a search
  WindowInbox* inbox = nullptr;
  QShortcut* cancel_search_key = nullptr;  // Esc while a search runs

  // What the Open on its way opens, for FinishOpen.
  QString opening_name;
  std::u16string opening_path;
  QTimer reopen_timer;
  QTimer ports_changed;  // gathers a burst of hot-plug notices

  std::unique_ptr<qelmor::PortWatcher> port_watcher;
  QStringList permanent_ports;
};

}  // namespace qelmor::gui
