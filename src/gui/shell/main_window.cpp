// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/shell/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>

#include "consoles/console_messages.h"
#include "consoles/slave_address.h"
#include "gui/about/about_dialog.h"
#include "gui/common/message_box.h"
#include "gui/common/window_inbox.h"
#include "gui/consoles/character_console_view.h"
#include "gui/consoles/form_controls.h"
#include "gui/consoles/modbus_console_view.h"
#include "gui/data/data_panel.h"
#include "gui/data/record_files.h"
#include "gui/library/library_document.h"
#include "gui/library/library_tree_view.h"
#include "gui/looks/look.h"
#include "gui/registers/register_table_view.h"
#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/accelerator_filter.h"
#include "gui/shell/console_splitter.h"
#include "gui/shell/fast_read_settings.h"
#include "gui/shell/read_timing_dialog.h"
#include "gui/shell/reconnect_setting.h"
#include "gui/shell/window_commands.h"
#include "gui/shell/window_geometry_setting.h"
#include "serial/port_enumerator.h"
#include "serial/port_watcher.h"

namespace qelmor::gui {

namespace id = ribbon_id;

namespace {

constexpr int kSearchPeriodMs = 150;
// Hot-plug notices this close together are handled once.
constexpr int kPortNoticeSettleMs = 100;
// Command ids in this inclusive range select a look; OnCommand handles them before its switch.
constexpr unsigned kFirstLook = 205;
constexpr unsigned kLastLook = 219;

constexpr QSize kMinimumWindowSize(640, 480);

// A roomy default that still fits a small screen.
QSize InitialWindowSize() {
  QSize size(1180, 760);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // boundedTo clamps each side on its own: an available 1366 by 728 gives 1180 by 728.
    size = size.boundedTo(screen->availableSize());
  }
  return size;
}

}  // namespace

MainWindow::MainWindow(LibraryDocument& document, unsigned& look, QWidget* parent)
    : QMainWindow(parent),
      session(
          // Set below before anything runs on the worker; the inbox drops
          // what arrives after it has gone.
          [this](std::function<void()> task) { inbox->MakeSender()(std::move(task)); },
          qelmor::PortSession::Listener{[this](bool ok) { FinishOpen(ok); },
                                        [this](const std::u16string& note) { OnGap(note); },
                                        [this](const std::string& detail) {
                                          OnClosedAsGone(detail);
                                        },
                                        [this](const ScannedNames& names) { RefreshScan(names); }}),
      port(session.port()),
      doc(document),
      app_look(look) {
  // The look passed in is replaced by the stored one; app_look refers to the caller's variable, so
  // the caller sees the choice.
  app_look = ReadStoredLook();

  const QString title = QStringLiteral("串口助手/Serial port assistant");
  setWindowTitle(title);
  setAccessibleName(title);
  setObjectName(QStringLiteral("mainFrame"));
  // The ribbon fits down to this width by shrinking its panels.
  setMinimumSize(kMinimumWindowSize);
  resize(InitialWindowSize());
  // Runs after the default resize, so a saved geometry wins over it.
  RestoreWindowGeometry(*this);

  // The views and the ribbon must exist before ApplyLook and ParseSlaveId, which use the ribbon
  // and the tree.
  OnCreateClient();
  CreateRibbon();
  ApplyLook(app_look);
  ribbon->SlaveEdit()->setText(QStringLiteral("01"));
  // Parsed silently at start: no message, only the tree's address and the ribbon's problem text
  // are set.
  ParseSlaveId(false);
  new AcceleratorFilter(this, [this](int command) { OnCommand(command); });
  inbox = new WindowInbox(this);
  session.ListStandardPorts();
  LoadFastRead(session);
  FillPortCombo();
  AcceptTypedPorts();
  WatchPortsOncePainted();
  SetReconnect(ReadReconnect());
  // Single-shot, so port notices within kPortNoticeSettleMs of each other lead to one
  // OnPortsChanged.
  ports_changed.setSingleShot(true);
  ports_changed.setInterval(kPortNoticeSettleMs);
  connect(&ports_changed, &QTimer::timeout, this, &MainWindow::OnPortsChanged);
  // The count of kReopenInterval is used as the timer's milliseconds; each timeout asks the
  // session to try reopening.
  reopen_timer.setInterval(static_cast<int>(qelmor::kReopenInterval.count()));
  connect(&reopen_timer, &QTimer::timeout, this, [this] { session.TryReopen(); });
  // A console that finds its port gone hands the detail to the session, the same path the window's
  // probes use.
  for (ConsoleBinding* binding : {&char_view->Binding(), &modbus_view->Binding()}) {
    binding->SetPortGoneHandler(
        [this](const std::string& detail) { session.DeviceGone(detail); });
  }
  for (QWidget* view : {static_cast<QWidget*>(char_view), static_cast<QWidget*>(modbus_view)}) {
    auto* data = view->findChild<DataPanel*>();
    // Toggling a log or chart in either console keeps the ribbon's check buttons in step.
    for (QAction* action : {data->log_action(), data->chart_action()})
      connect(action, &QAction::toggled, this, &MainWindow::ShowDataState);
  }
  ShowDataState();

  search_timer.setObjectName(QStringLiteral("timer 14"));
  search_timer.setInterval(kSearchPeriodMs);
  connect(&search_timer, &QTimer::timeout, this, &MainWindow::OnSearchTick);
  // Escape cancels a search; it stays disabled until ShowSearchState sees one running.
  cancel_search_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  cancel_search_key->setEnabled(false);
  connect(cancel_search_key, &QShortcut::activated, this, &MainWindow::CancelSearch);
}

MainWindow::~MainWindow() {
  // The stop order: no more ticks or notices; then the port's work (its
  // running exchange cut short, the jobs not started dropped, the scan
  // thread ended), as those jobs capture the views' state and hand back to
  // them; then the views, whose loops, logs and charts hold the port, while
  // it is still there; then, as members, the session and its port.
  search_timer.stop();
  reopen_timer.stop();
  ports_changed.stop();
  port_watcher.reset();
  session.EndWork();
  // Disconnected so no toggle from the views being torn down reaches ShowDataState.
  for (QWidget* view : {static_cast<QWidget*>(char_view), static_cast<QWidget*>(modbus_view)}) {
    auto* data = view->findChild<DataPanel*>();
    for (QAction* action : {data->log_action(), data->chart_action()}) action->disconnect(this);
  }
  // Deleting the splitter takes the tree and both console views here; left to the base class, they
  // would be deleted only after the session and port members are gone.
  delete splitter;
}

void MainWindow::OnCreateClient() {
  // The width is read before the client is built; the tree starts at a quarter of it, for example
  // 295 of 1180.
  const int w = width();
  splitter = new ConsoleSplitter(this);
  tree_view = new LibraryTreeView(doc, splitter);
  char_view = new CharacterConsoleView(session, splitter);
  modbus_view = new ModbusConsoleView(session, splitter);
  doc.AddView(tree_view);
  doc.AddView(char_view);
  doc.AddView(modbus_view);
  // The document asks for the current protocol through this lambda, so it always gets the value at
  // the time of asking.
  doc.SetFrame(this, [this] { return current_protocol; });
  splitter->CreatePanes(tree_view, char_view, modbus_view, w / 4);
  setCentralWidget(splitter);
}

void MainWindow::CreateRibbon() {
  ribbon = new RibbonBar(this);
  // The ribbon takes the place of the menu bar.
  setMenuWidget(ribbon);
  connect(ribbon, &RibbonBar::commandTriggered, this, &MainWindow::OnCommand);
  // Return reports an invalid address with messages; editing only updates the tree and the
  // ribbon's problem text.
  connect(ribbon, &RibbonBar::slaveIdReturnPressed, this, [this] { ParseSlaveId(true); });
  connect(ribbon, &RibbonBar::slaveIdEdited, this, [this] { ParseSlaveId(false); });
  connect(ribbon, &RibbonBar::applicationButtonActivated, this, &MainWindow::ShowAbout);
}

bool MainWindow::CommandEnabled(int id) const {
  switch (id) {
    case id::kPortCombo:
    case id::kBaudCombo:
    case id::kParityCombo:
    case id::kDataBitsCombo:
    case id::kStopBitsCombo:
    case id::kPortScan:
      // Port settings and the port scan are locked while the port is open or still opening.
      return !session.open() && !session.opening();
    case id::kSaveRecord:
      return !TableShown();
    default:
      return true;
  }
}

void MainWindow::OnCommand(int id) {
  // Both the ribbon and the accelerators come through here, so this guard holds for both.
  if (!CommandEnabled(id)) return;
  // A check button marks itself when clicked: the console's state decides.
  if (id == id::kLogRecord || id == id::kShowChart) ShowDataState();
  // Looks are handled before the switch and return at once.
  if (id >= static_cast<int>(kFirstLook) && id <= static_cast<int>(kLastLook)) {
    ApplyLook(static_cast<unsigned>(id));
    return;
  }
  switch (id) {
    case id::kPortToggle:
      OnPortToggle();
      break;
    case id::kPortScan:
      OnPortScan();
      break;
    case id::kReconnect:
      SetReconnect(!session.reconnect());
      break;
    case window_id::kTreeToggle:
      OnTreeToggle();
      break;
    case id::kCharProtocol:
      OnCharProtocol();
      break;
    case id::kModbusProtocol:
      OnModbusProtocol();
      break;
    case id::kRegisterTable:
      OnRegisterTable();
      break;
    case id::kLoadLibrary:
      doc.OnLoadLibrary();
      break;
    case id::kCloseLibrary:
      doc.OnCloseLibrary();
      break;
    case id::kSearchAddress:
      StartSearch();
      break;
    case id::kScanSlaves:
      OnScanSlaves();
      break;
    case window_id::kReadTiming:
      OnReadTiming();
      break;
    case id::kSaveRecord:
      ShownDataPanel().save_action()->trigger();
      break;
    case id::kLogRecord:
      (TableShown() ? register_view->log_action : ShownDataPanel().log_action())->trigger();
      break;
    case id::kShowChart:
      (TableShown() ? register_view->chart_action : ShownDataPanel().chart_action())->trigger();
      break;
    default:
      break;
  }
}

// --- protocol switch and tree toggle ---

void MainWindow::OnTreeToggle() {
  if (splitter->tree_shown) {
    splitter->HideTree();
  } else {
    splitter->ShowTree();
  }
}

void MainWindow::OnCharProtocol() {
  SwitchProtocol(qelmor::ConsoleProtocol::kCharacter);
}
void MainWindow::OnModbusProtocol() {
  SwitchProtocol(qelmor::ConsoleProtocol::kModbus);
}

void MainWindow::SwitchProtocol(qelmor::ConsoleProtocol target) {
  // When another pane stands in for the console, the console comes back first, even if the
  // protocol does not change, so choosing the current protocol leaves the register table.
  if (splitter->ShownPane() != splitter->Console(current_protocol)) {
    splitter->ShowInstead(nullptr, current_protocol);
    ShowDataState();
  }
  // Switching to the protocol already shown ends here, after any pane was put back.
  if (current_protocol == target) return;
  splitter->SwapConsole(current_protocol, target);
  // The tree lists only the records of the shown protocol, hidden or not,
  // as the user left them.
  tree_view->SwitchProtocol(current_protocol, target);
  current_protocol = target;
  ShowDataState();
}

// The current protocol picks the view, and the view's DataPanel child is the one used.
DataPanel& MainWindow::ShownDataPanel() const {
  QWidget* view =
      current_protocol == qelmor::ConsoleProtocol::kModbus ? static_cast<QWidget*>(modbus_view) : static_cast<QWidget*>(char_view);
  return *view->findChild<DataPanel*>();
}

void MainWindow::ShowDataState() {
  const bool table = TableShown();
  const DataPanel& data = ShownDataPanel();
  const QAction* log = table ? register_view->log_action : data.log_action();
  const QAction* chart = table ? register_view->chart_action : data.chart_action();
  ribbon->SetChecked(id::kLogRecord, log->isChecked());
  ribbon->SetChecked(id::kShowChart, chart->isChecked());
  ribbon->SetCommandEnabled(id::kSaveRecord, CommandEnabled(id::kSaveRecord));
  // A disabled button says why; the record's own help comes back with the console.
  QAbstractButton* save = ribbon->Button(id::kSaveRecord);
  // The button's own tip is cached on the first call, so it can be restored after the table's
  // reason.
  if (save_record_tip.isEmpty()) save_record_tip = save->toolTip();
  save->setToolTip(table ? QStringLiteral("寄存器表没有记录可保存；它的工作区用表格上的“保存工作区”"
                                          "保存/The register table has no record to save; save "
                                          "its workspace with the table's Save workspace")
                         : save_record_tip);
}

bool MainWindow::TableShown() const {
  // register_view stays null until the table has been built.
  return register_view && splitter->ShownPane() == register_view;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  bool running = false;
  for (QWidget* view : {static_cast<QWidget*>(char_view), static_cast<QWidget*>(modbus_view)}) {
    const auto* data = view->findChild<DataPanel*>();
    running = running || data->files().logging();
  }
  // Any log in either console, or a running loop in either binding, asks before closing.
  running = running || char_view->Binding().loop_running() || modbus_view->Binding().loop_running();
  if (running) {
    QMessageBox ask(QMessageBox::Question, QStringLiteral("串口助手/Serial port assistant"),
                    QStringLiteral("循环或日志正在运行，关闭窗口会停止它们。仍然关闭吗？/A loop or "
                                   "a log is running; closing the window stops it. Close anyway?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    ask.setObjectName(QStringLiteral("confirm_close"));
    // No is the default, so pressing Enter keeps the window open.
    ask.setDefaultButton(QMessageBox::No);
    // An ignored close keeps the window; the geometry is stored only when the close goes ahead.
    if (ask.exec() != QMessageBox::Yes) {
      event->ignore();
      return;
    }
  }
  StoreWindowGeometry(*this);
  QMainWindow::closeEvent(event);
}

// --- looks and the application button ---

void MainWindow::ApplyLook(unsigned look_id) {
  // The order: record the id, restyle the ribbon, mark the checked look, repaint, then persist it.
  app_look = look_id;
  ApplyLookVisuals(look_id, *ribbon);
  CheckLook();
  repaint();
  WriteStoredLook(app_look);
}

void MainWindow::CheckLook() {
  ribbon->SetCheckedLook(app_look);
}

void MainWindow::ShowAbout() {
  gui::ShowAbout(this);
}

// --- slave address and address search ---

void MainWindow::ParseSlaveId(bool report_invalid) {
  const qelmor::SlaveIdParse parsed =
      qelmor::ParseSlaveId(ribbon->SlaveEdit()->text().toStdU16String());
  if (report_invalid) {
    // One message for each invalid character the parse counted.
    for (int i = 0; i < parsed.invalid_count; ++i) {
      ShowMessage(this, Message{ToQString(qelmor::kInvalidSlaveId),
                                ToQString(qelmor::kSlaveIdCaption),
                                MessageIcon::kInformation,
                                {}});
    }
    // An empty or too large address has no character to blame.
    if (parsed.invalid_count == 0 && !parsed.problem.empty()) {
      ShowMessage(this, Message{ToQString(parsed.problem),
                                ToQString(qelmor::kSlaveIdCaption),
                                MessageIcon::kInformation,
                                {}});
    }
  }
  // When no address parsed, the tree is given kNoSlaveAddress.
  tree_view->slave_address = parsed.address.value_or(LibraryTreeView::kNoSlaveAddress);
  ribbon->SetSlaveIdProblem(ToQString(parsed.problem));
}

void MainWindow::StartSearch() {
  // The same command toggles: while a search runs it cancels the search.
  if (!search.idle()) {
    CancelSearch();
    return;
  }
  if (!session.open()) {
    ShowHint(this, qelmor::kPortNotOpen);
    return;
  }
  // A Modbus TCP port is turned away, as the probe works on a serial line.
  if (port.modbus_tcp()) {
    ShowHint(this, qelmor::kNeedsSerialLine);
    return;
  }
  // Progress is shown at once, without waiting for the first tick.
  search.Start();
  search_timer.start();
  ShowSearchState();
}

void MainWindow::CancelSearch() {
  if (!search.idle()) EndSearch(search.Cancel());
}

void MainWindow::OnSearchTick() {
  // A tick while the probe is on the line is held and runs when it is back.
  if (!search.idle() && search_turns.Tick()) Probe();
}

void MainWindow::Probe() {
  // Check is handed whether the port is still open; a result means the search has ended and the
  // held turn is released.
  if (std::optional<qelmor::AddressSearch::TickResult> end = search.Check(session.open())) {
    EndSearch(*end);
    search_turns.End();
    return;
  }
  ShowSearchState();
  // Runs on the session's worker: the port is captured by reference and the command and generation
  // by value; only the result comes back, through the inbox.
  session.Run([&port = port, command = search.ProbeCommand(), send = inbox->MakeSender(),
               generation = search_generation, this] {
    const qelmor::LineResult line = qelmor::SendTextOnLine(port, command);
    // `this` is used only on the window's thread, while the inbox delivers.
    send([this, generation, line] { OnProbed(generation, line); });
  });
}

void MainWindow::OnProbed(unsigned generation, const qelmor::LineResult& line) {
  // A probe of a search that was cancelled meanwhile counts for nothing.
  if (generation == search_generation) {
    if (line.device_gone) {
      // Nothing more can answer.
      EndSearch(search.Cancel());
      session.DeviceGone(line.gone_detail);
    } else {
      const qelmor::AddressSearch::TickResult result = search.Probed(line);
      if (result.outcome != qelmor::AddressSearch::Outcome::kNoAnswer) EndSearch(result);
    }
  }
  // Ends turns while End reports more; the first turn that finds a search still running sends the
  // next probe and returns.
  while (search_turns.End()) {
    if (!search.idle()) {
      Probe();
      return;
    }
  }
}

void MainWindow::EndSearch(const qelmor::AddressSearch::TickResult& result) {
  // A new generation turns any probe still on the line into one OnProbed ignores.
  ++search_generation;
  search_timer.stop();
  search_turns.DropHeldTick();
  ShowSearchState();
  // Every outcome other than an answer only shows its message.
  if (result.outcome != qelmor::AddressSearch::Outcome::kAnswered) {
    ShowHint(this, result.message);
    return;
  }
  // The poll count first, as when the probe showed it itself.
  if (result.polls >= 0) ShowPollCount(result.polls);
  // The found address goes into the edit and is parsed silently, so the tree takes it too.
  ribbon->SlaveEdit()->setText(ToQString(result.candidate));
  ParseSlaveId(false);
  // The reply, and under it the address it was found at.
  ShowMessage(
      this,
      Message{ToQString(result.reply), ToQString(qelmor::kHintCaption), MessageIcon::kInformation,
              QStringLiteral("找到的地址/Address found: %1").arg(ToQString(result.candidate))});
}

void MainWindow::ShowSearchState() {
  const bool searching = !search.idle();
  QProgressBar* progress = ribbon->SearchProgress();
  progress->setVisible(searching);
  progress->setValue(search.counter());
  progress->setFormat(ToQString(search.ProgressText()));
  ribbon->SetButtonText(id::kSearchAddress, searching ? QStringLiteral("取消搜索/Cancel search")
                                                      : QStringLiteral("搜索/Search address"));
  // Escape is live only during a search.
  cancel_search_key->setEnabled(searching);
}

// --- advanced serial settings ---

void MainWindow::OnReadTiming() {
  qelmor::PortSession::Timing timing = session.timing();
  // The dialog edits a copy; the session changes only after OK.
  ReadTimingDialog dialog(timing.read.first_wait_ms, timing.read.poll_interval_ms,
                          timing.read.max_polls, timing.show_poll_count, this);
  dialog.SetFastRead(timing.fast_read, timing.read.response_timeout_ms);
  if (dialog.exec() != QDialog::Accepted) return;
  timing.fast_read = dialog.fast_read;
  timing.read.response_timeout_ms = dialog.response_timeout_ms;
  timing.read.first_wait_ms = dialog.first_wait_ms;
  timing.read.poll_interval_ms = dialog.poll_interval_ms;
  timing.read.max_polls = dialog.max_polls;
  timing.show_poll_count = dialog.show_poll_count;
  session.set_timing(timing);
  // Only the fast read and the response time-out are written to the settings.
  StoreFastRead(timing);
}

}  // namespace qelmor::gui
