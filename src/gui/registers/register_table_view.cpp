// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/registers/register_table_view.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <chrono>

#include "codec/register_value.h"
#include "codec/typed_number_refusal.h"
#include "consoles/console_messages.h"
#include "consoles/port_poll_exchange.h"
#include "consoles/port_session.h"
#include "consoles/register_table_text.h"
#include "consoles/row_write.h"
#include "gui/common/message_box.h"
#include "gui/common/window_inbox.h"
#include "gui/registers/cycle_log.h"
#include "gui/registers/poll_dialogs.h"
#include "gui/registers/poll_driver.h"
#include "gui/registers/row_chart_pane.h"
#include "gui/registers/workspace_files.h"

namespace qelmor::gui {
namespace {

QString Q(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

}  // namespace

// Order matters here. The driver comes first so its callbacks can be set. The model is built on
// the `polls` and `row_chart` members, which it reads by reference. CreateActions must run before
// pick_tip is read from pick_action, and the closing Rebuild makes the first sections.
RegisterTableView::RegisterTableView(PortSession& port_session, QWidget* parent)
    : QWidget(parent), session(port_session) {
  setObjectName(QStringLiteral("registerTable"));
  setAccessibleName(QStringLiteral("寄存器表/Register table"));
  driver = new PollDriver(session, this);
  // The driver delivers its paced state on the window's thread; ApplyState takes it from there.
  driver->on_state = [this](const PollTableState& state) { ApplyState(state); };
  // Called when the run ended by itself because the port closed, so the Run tick is cleared here.
  driver->on_ended = [this] {
    run_action->setChecked(false);
    ShowRunState(QStringLiteral("已停止：串口已关闭/Stopped: the port is closed"));
  };
  // Single-shot: ShowHighlights starts it again for the next highlight to go out, and leaves it
  // stopped when none is lit.
  light_timer = new QTimer(this);
  light_timer->setSingleShot(true);
  connect(light_timer, &QTimer::timeout, this, &RegisterTableView::ShowHighlights);

  table = new QTreeView(this);
  table->setObjectName(QStringLiteral("registerRows"));
  Describe(table, QStringLiteral("寄存器/Registers"),
           QStringLiteral("每个轮询一节，每行一个值；F2 编辑，Insert 加行，Delete 删除，Alt+↑/↓ "
                          "移动/One section a poll, one line a value; F2 edits, Insert adds a "
                          "row, Delete removes, Alt+Up/Down moves"));
  model = new RegisterTableModel(polls, row_chart, this);
  model->on_pick_clicked = [this](size_t poll, size_t row) { TogglePick(poll, row); };
  table->setModel(model);
  // Every line one high: the view need not measure rows to place them.
  table->setUniformRowHeights(true);
  table->setAllColumnsShowFocus(true);
  table->header()->setSectionResizeMode(QHeaderView::Interactive);
  table->header()->resizeSection(kAddress, 120);
  table->header()->resizeSection(kName, 180);
  table->header()->resizeSection(kValue, 180);
  connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &RegisterTableView::EnableActions);
  // Activating a heading edits that poll; activating a row opens a write to it.
  connect(table, &QTreeView::activated, this, [this] {
    if (SelectedRow() == kNone) {
      EditSelected();
    } else {
      WriteSelected();
    }
  });

  run_state = new QLabel(this);
  run_state->setObjectName(QStringLiteral("runState"));
  Describe(run_state, QStringLiteral("运行状态/Run state"),
           QStringLiteral("轮询是否在运行/Whether the polls run"));
  write_state = new QLabel(this);
  write_state->setObjectName(QStringLiteral("writeState"));
  Describe(write_state, QStringLiteral("写入结果/Write outcome"),
           QStringLiteral("上一次写入的结果；双击保持寄存器或线圈的行写入/How the last write went; "
                          "double-click a holding register or coil row to write it"));
  inbox = new WindowInbox(this);
  files = new WorkspaceFiles(this);
  // The log hands work back through the inbox. When a write fails, the log stops and the problem
  // is shown.
  log = std::make_unique<CycleLog>(*inbox);
  log->on_problem = [this](const QString& problem) {
    StopLog();
    ShowMessage(this, Message{QStringLiteral("日志写入失败，已停止/The log could not be written; "
                                             "it has stopped"),
                              QStringLiteral("日志/Log"), MessageIcon::kWarning, problem});
  };
  CreateActions();
  // Chartable rows take this tooltip at Rebuild, so it must be set before the Rebuild at the end
  // of the constructor.
  model->pick_tip = pick_action->toolTip();

  auto* bar = new QHBoxLayout;
  const auto add_button = [this, bar](QAction* action) {
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setObjectName(action->objectName() + QStringLiteral("Button"));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Describe(button, action->text(), action->toolTip());
    bar->addWidget(button);
  };
  for (QAction* action : {run_action, add_poll_action, add_row_action, edit_action, remove_action,
                          up_action, down_action}) {
    add_button(action);
  }
  one_based_box = new QCheckBox(QStringLiteral("从1编号/One-based (40001)"), this);
  one_based_box->setObjectName(QStringLiteral("oneBased"));
  Describe(one_based_box, QStringLiteral("从1编号/One-based"),
           QStringLiteral("按设备手册的编号显示地址（40001起）而不是协议地址/Show addresses as "
                          "device manuals number them (from 40001) rather than protocol "
                          "addresses"));
  // SetOneBased returns early when nothing changed, so the setChecked calls it makes and SetPolls
  // makes do not loop back here.
  connect(one_based_box, &QCheckBox::toggled, this, &RegisterTableView::SetOneBased);
  bar->addWidget(one_based_box);
  for (QAction* action : {pick_action, chart_action, log_action, open_action, save_action}) {
    add_button(action);
  }
  recent_button = new QToolButton(this);
  recent_button->setObjectName(QStringLiteral("recentWorkspaces"));
  recent_button->setText(QStringLiteral("最近/Recent"));
  recent_button->setPopupMode(QToolButton::InstantPopup);
  recent_button->setMenu(new QMenu(recent_button));
  Describe(recent_button, QStringLiteral("最近的工作区/Recent workspaces"),
           QStringLiteral("打开最近用过的工作区/Open a recently used workspace"));
  bar->addWidget(recent_button);
  // The stored recent list fills the menu at start; an empty list leaves the button disabled.
  ShowRecentWorkspaces(ReadRecentWorkspaces());
  bar->addStretch(1);
  bar->addWidget(write_state);
  bar->addWidget(run_state);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(table, 1);
  ShowRunState(QStringLiteral("已停止/Stopped"));
  Rebuild();
}

RegisterTableView::~RegisterTableView() = default;

// Each Spec writes its new action into the member it points to. Shortcuts act only while focus is
// inside this view, and each tooltip ends with its keys in the platform's own notation.
void RegisterTableView::CreateActions() {
  struct Spec {
    QAction** action;
    const char* id;
    QString text;
    QString tip;
    QKeySequence keys;
  };
  const Spec specs[] = {
      {&run_action, "runPolls", QStringLiteral("运行/Run"),
       QStringLiteral("在打开的串口上运行轮询，再按一次停止/Run the polls on the open port; "
                      "press again to stop"),
       QKeySequence(Qt::Key_F5)},
      {&add_poll_action, "addPoll", QStringLiteral("添加轮询/Add poll"),
       QStringLiteral("添加一个轮询/Add a poll"), QKeySequence(Qt::CTRL | Qt::Key_Insert)},
      {&add_row_action, "addRow", QStringLiteral("添加行/Add row"),
       QStringLiteral("给所选的轮询添加一行/Add a row to the selected poll"),
       QKeySequence(Qt::Key_Insert)},
      {&edit_action, "edit", QStringLiteral("编辑/Edit"),
       QStringLiteral("编辑所选的轮询或行/Edit the selected poll or row"),
       QKeySequence(Qt::Key_F2)},
      {&remove_action, "remove", QStringLiteral("删除/Remove"),
       QStringLiteral("删除所选的轮询或行/Remove the selected poll or row"),
       QKeySequence(QKeySequence::Delete)},
      {&up_action, "moveUp", QStringLiteral("上移/Up"),
       QStringLiteral("把所选的轮询或行上移/Move the selected poll or row up"),
       QKeySequence(Qt::ALT | Qt::Key_Up)},
      {&down_action, "moveDown", QStringLiteral("下移/Down"),
       QStringLiteral("把所选的轮询或行下移/Move the selected poll or row down"),
       QKeySequence(Qt::ALT | Qt::Key_Down)},
      {&pick_action, "addToChart", QStringLiteral("加入图表/Add to chart"),
       QStringLiteral("把所选的行加入图表，再按一次移出/Add the selected row to the chart; press "
                      "again to take it out"),
       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K)},
      {&chart_action, "showChart", QStringLiteral("图表/Chart"),
       QStringLiteral("显示或隐藏选中的行的图表/Show or hide the chart of the picked rows"),
       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G)},
      {&log_action, "logPolls", QStringLiteral("日志/Log"),
       QStringLiteral("每个轮询周期向 CSV 文件追加一行，再按一次停止/Append a CSV row for every "
                      "poll cycle; press again to stop"),
       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)},
      {&open_action, "openWorkspace", QStringLiteral("打开工作区/Open workspace"),
       QStringLiteral("从文件读入轮询、行和串口设置/Read the polls, rows and line settings from "
                      "a file"),
       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
      {&save_action, "saveWorkspace", QStringLiteral("保存工作区/Save workspace"),
       QStringLiteral("把轮询、行和串口设置存到文件/Save the polls, rows and line settings to a "
                      "file"),
       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
  };
  for (const Spec& spec : specs) {
    auto* action = new QAction(spec.text, this);
    action->setObjectName(QString::fromLatin1(spec.id));
    action->setShortcut(spec.keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    action->setToolTip(spec.tip + QStringLiteral(" (") +
                       spec.keys.toString(QKeySequence::NativeText) + QLatin1Char(')'));
    addAction(action);
    *spec.action = action;
  }
  run_action->setCheckable(true);
  // Bound to triggered rather than toggled, so the setChecked calls in SetRunning and the driver's
  // on_ended do not start or stop runs.
  connect(run_action, &QAction::triggered, this, &RegisterTableView::SetRunning);
  connect(add_poll_action, &QAction::triggered, this, &RegisterTableView::AddPollWithDialog);
  connect(add_row_action, &QAction::triggered, this, &RegisterTableView::AddRowWithDialog);
  connect(edit_action, &QAction::triggered, this, &RegisterTableView::EditSelected);
  connect(remove_action, &QAction::triggered, this, &RegisterTableView::RemoveSelected);
  connect(up_action, &QAction::triggered, this, [this] { MoveSelected(-1); });
  connect(down_action, &QAction::triggered, this, [this] { MoveSelected(1); });
  connect(pick_action, &QAction::triggered, this, &RegisterTableView::TogglePickSelected);
  chart_action->setCheckable(true);
  // Bound to toggled; SetChartShown's own setChecked repeats the same state, so it emits nothing
  // more.
  connect(chart_action, &QAction::toggled, this, &RegisterTableView::SetChartShown);
  log_action->setCheckable(true);
  connect(log_action, &QAction::triggered, this, [this](bool on) {
    // The tick is reset at once to whether a log is running, so a cancelled file dialog leaves it
    // unticked. StartLog ticks it on success.
    log_action->setChecked(Logging());
    if (!on) {
      StopLog();
      return;
    }
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("日志/Log"), QString(),
                                                      QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty()) StartLog(path);
  });
  connect(open_action, &QAction::triggered, this, &RegisterTableView::OpenWorkspaceWithDialog);
  connect(save_action, &QAction::triggered, this, &RegisterTableView::SaveWorkspaceWithDialog);
}

// --- the workspace file ---

namespace {

const QString& WorkspaceFilter() {
  static const QString filter = QStringLiteral("工作区/Workspace (*.json)");
  return filter;
}

const QString& WorkspaceCaption() {
  static const QString caption = QStringLiteral("工作区/Workspace");
  return caption;
}

}  // namespace

void RegisterTableView::OpenWorkspaceWithDialog() {
  const QString path = QFileDialog::getOpenFileName(
      this, QStringLiteral("打开工作区/Open workspace"), workspace_path, WorkspaceFilter());
  // An empty path means the dialog was cancelled.
  if (!path.isEmpty()) OpenWorkspace(path);
}

void RegisterTableView::SaveWorkspaceWithDialog() {
  QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存工作区/Save workspace"),
                                              workspace_path, WorkspaceFilter());
  if (path.isEmpty()) return;
  // A name with no suffix gets ".json": "plant" becomes "plant.json", while "plant.txt" is kept as
  // it is.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".json");
  SaveWorkspace(path);
}

bool RegisterTableView::WorkspaceBusy() const {
  return files->busy();
}

// Opening runs through WorkspaceFiles, and the callback gets the result. The line settings are
// applied before the polls, and SetPolls then starts the table afresh.
void RegisterTableView::OpenWorkspace(const QString& path) {
  files->Open(path, [this, path](const Workspace& workspace, const QString& problem) {
    if (!Settle(QStringLiteral("无法打开工作区/Cannot open the workspace："), path, problem))
      return;
    if (apply_line) apply_line(workspace.line);
    SetPolls(workspace.polls, workspace.one_based_addresses);
  });
}

// The workspace is filled from the current state when the save is called, so edits made after the
// call are not in the file.
void RegisterTableView::SaveWorkspace(const QString& path) {
  Workspace workspace;
  if (current_line) workspace.line = current_line();
  workspace.one_based_addresses = one_based;
  workspace.polls = polls;
  files->Save(path, workspace, [this, path](const QString& problem) {
    Settle(QStringLiteral("无法保存工作区/Cannot save the workspace："), path, problem);
  });
}

// On failure it shows the problem and keeps the old workspace_path. On success it records the path
// as current and among the recent ones, then rebuilds the menu. It returns whether the file
// operation succeeded.
bool RegisterTableView::Settle(const QString& failure, const QString& path,
                               const QString& problem) {
  if (!problem.isEmpty()) {
    ShowMessage(this, Message{failure + path, WorkspaceCaption(), MessageIcon::kWarning, problem});
    return false;
  }
  workspace_path = path;
  ShowRecentWorkspaces(RememberRecentWorkspace(path));
  return true;
}

// The menu is rebuilt from scratch; each entry shows the path with native separators and opens it
// when chosen.
void RegisterTableView::ShowRecentWorkspaces(const QStringList& paths) {
  QMenu* menu = recent_button->menu();
  menu->clear();
  for (const QString& path : paths) {
    QAction* item = menu->addAction(QDir::toNativeSeparators(path));
    item->setToolTip(path);
    connect(item, &QAction::triggered, this, [this, path] { OpenWorkspace(path); });
  }
  recent_button->setEnabled(!paths.isEmpty());
}

// --- selection and editing ---

size_t RegisterTableView::SelectedPoll() const {
  return model->PollOf(table->currentIndex());
}

size_t RegisterTableView::SelectedRow() const {
  return model->RowOf(table->currentIndex());
}

// A poll out of range clears the current index. A row out of range falls back to its poll's
// heading.
void RegisterTableView::Select(size_t poll, size_t row) {
  if (poll >= polls.size()) {
    table->setCurrentIndex({});
    return;
  }
  if (row != kNone && row >= polls[poll].rows.size()) row = kNone;
  table->setCurrentIndex(model->IndexOf(poll, row));
}

// Reads the text the view shows, units included.
QString RegisterTableView::CellText(size_t poll, size_t row, int column) const {
  return model->IndexOf(poll, row, column).data().toString();
}

// Edited rebuilds the model, so selecting must come after it.
void RegisterTableView::AddPoll(const Poll& poll) {
  polls.push_back(poll);
  Edited();
  Select(polls.size() - 1);
}

void RegisterTableView::AddRow(size_t poll, const PollRow& row) {
  if (poll >= polls.size()) return;
  polls[poll].rows.push_back(row);
  Edited();
  Select(poll, polls[poll].rows.size() - 1);
}

void RegisterTableView::ReplacePoll(size_t index, const Poll& poll) {
  if (index >= polls.size()) return;
  polls[index] = poll;
  Edited();
  Select(index);
}

void RegisterTableView::ReplaceRow(size_t poll, size_t row, const PollRow& new_row) {
  if (poll >= polls.size() || row >= polls[poll].rows.size()) return;
  polls[poll].rows[row] = new_row;
  Edited();
  Select(poll, row);
}

// After a removal the selection stays at the same place, or moves to the last one left. For
// example, removing poll 2 of 3 selects poll 1. A poll whose last row went selects its heading.
void RegisterTableView::RemoveSelected() {
  const size_t poll = SelectedPoll();
  const size_t row = SelectedRow();
  if (poll >= polls.size()) return;
  if (row == kNone) {
    polls.erase(polls.begin() + static_cast<std::ptrdiff_t>(poll));
    Edited();
    if (!polls.empty()) Select(std::min(poll, polls.size() - 1));
    return;
  }
  std::vector<PollRow>& rows = polls[poll].rows;
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row));
  Edited();
  Select(poll, rows.empty() ? kNone : std::min(row, rows.size() - 1));
}

void RegisterTableView::MoveSelected(int delta) {
  const size_t poll = SelectedPoll();
  const size_t row = SelectedRow();
  if (poll >= polls.size()) return;
  // Swaps the item with its neighbour. At either end it returns nothing, so no edit and no restart
  // happen.
  const auto move = [delta](auto& items, size_t from) -> std::optional<size_t> {
    const auto to = static_cast<std::ptrdiff_t>(from) + delta;
    if (to < 0 || to >= static_cast<std::ptrdiff_t>(items.size())) return std::nullopt;
    std::swap(items[from], items[static_cast<size_t>(to)]);
    return static_cast<size_t>(to);
  };
  if (row == kNone) {
    if (const auto to = move(polls, poll)) {
      Edited();
      Select(*to);
    }
  } else if (const auto to = move(polls[poll].rows, row)) {
    Edited();
    Select(poll, *to);
  }
}

void RegisterTableView::AddPollWithDialog() {
  Poll poll;
  // A new poll's dialog opens with a quantity of 10.
  poll.quantity = 10;
  PollDialog dialog(poll, this);
  if (dialog.exec() == QDialog::Accepted) AddPoll(dialog.Edited(nullptr));
}

void RegisterTableView::AddRowWithDialog() {
  size_t poll = SelectedPoll();
  // With no poll selected, the row goes to the first poll; with no polls at all, nothing happens.
  if (poll >= polls.size()) {
    if (polls.empty()) return;
    poll = 0;
  }
  RowDialog dialog(polls[poll], polls[poll].rows.size(), NextRow(polls[poll]), this);
  if (dialog.exec() == QDialog::Accepted) AddRow(poll, dialog.Edited(nullptr));
}

void RegisterTableView::EditSelected() {
  const size_t poll = SelectedPoll();
  const size_t row = SelectedRow();
  if (poll >= polls.size()) return;
  if (row == kNone) {
    PollDialog dialog(polls[poll], this);
    if (dialog.exec() == QDialog::Accepted) ReplacePoll(poll, dialog.Edited(nullptr));
    return;
  }
  RowDialog dialog(polls[poll], row, polls[poll].rows[row], this);
  if (dialog.exec() == QDialog::Accepted) ReplaceRow(poll, row, dialog.Edited(nullptr));
}

void RegisterTableView::WriteSelected() {
  const size_t poll = SelectedPoll();
  const size_t row = SelectedRow();
  // Only a selected row can be written; a heading or an empty selection does nothing.
  if (poll >= polls.size() || row >= polls[poll].rows.size()) return;
  if (!RowWritable(polls[poll])) {
    ShowMessage(this, HintMessage(Q(ReadOnlyText(polls[poll]))));
    return;
  }
  const PollRow& target = polls[poll].rows[row];
  // The edit starts from the value as shown, without its unit.
  QString current = CellText(poll, row, kValue);
  // Strips the unit the value column appends after a space. With unit "V", "12.5 V" becomes
  // "12.5".
  if (!target.format.unit.empty() && current.endsWith(QLatin1Char(' ') + Q(target.format.unit)))
    current.chop(static_cast<int>(target.format.unit.size()) + 1);
  WriteDialog dialog(target, CellText(poll, row, kAddress), current, this);
  if (dialog.exec() == QDialog::Accepted) WriteRow(poll, row, dialog.value_edit->text());
}

// The checks run in order: the poll must be writable, the text must encode for the row's format,
// and the port must be open. Each refusal is shown in write_state and nothing is sent.
void RegisterTableView::WriteRow(size_t poll, size_t row, const QString& text) {
  if (poll >= polls.size() || row >= polls[poll].rows.size()) return;
  const Poll& target = polls[poll];
  if (!RowWritable(target)) {
    write_state->setText(Q(ReadOnlyText(target)));
    return;
  }
  const EncodedValue encoded = EncodeValue(text.toStdU16String(), target.rows[row].format);
  if (!encoded.ok()) {
    write_state->setText(
        Q(TypedNumberRefusal(encoded.problem, ValueRangeText(target.rows[row].format))));
    return;
  }
  if (!session.open()) {
    write_state->setText(Q(kPortNotOpen));
    ShowMessage(this, HintMessage(Q(kPortNotOpen)));
    return;
  }
  std::vector<uint8_t> request = RowWriteRequest(target, target.rows[row], encoded.words);
  writing = true;
  write_state->setText(QStringLiteral("写入中…/Writing…"));
  // On the worker, between the polls' steps and the consoles' jobs.
  session.Run([&port = session.port(), request = std::move(request), send = inbox->MakeSender(),
               poll, this] {
    PortPollExchange exchange(port);
    const WriteOutcome outcome = JudgeWrite(request, exchange.Exchange(request));
    // `this` is used only on the window's thread, while the inbox delivers.
    send([this, outcome, poll] {
      // Cleared on both outcomes, before either is shown.
      writing = false;
      if (!outcome.ok) {
        write_state->setText(QStringLiteral("写入失败/Write failed：") + Q(outcome.message));
        ShowMessage(this, Message{Q(outcome.message),
                                  QStringLiteral("写入失败/Write failed"),
                                  MessageIcon::kWarning,
                                  {}});
        return;
      }
      write_state->setText(QStringLiteral("已写入/Written"));
      // The row shows what the device now holds, not what was typed.
      driver->DueNow(poll);
    });
  });
}

// A table from a file starts afresh: no status carries over, and a running driver starts over
// rather than continuing. By the time setChecked emits toggled, one_based already matches, so
// SetOneBased does nothing more.
void RegisterTableView::SetPolls(std::vector<Poll> new_polls, bool one_based_addresses) {
  polls = std::move(new_polls);
  one_based = one_based_addresses;
  one_based_box->setChecked(one_based);
  Edited(true);
  Select(0);
}

// Addresses only change their text; the structure stays, so no Rebuild is needed.
void RegisterTableView::SetOneBased(bool on) {
  if (one_based == on) return;
  one_based = on;
  one_based_box->setChecked(on);
  ShowTexts();
}

// The log's columns come from the table as it is now. The listener is handed to the driver so it
// hears each cycle, and a failure to open stops the log again.
void RegisterTableView::StartLog(const QString& path) {
  log->Start(path, polls, one_based, [this, path](const QString& problem) {
    if (problem.isEmpty()) return;
    StopLog();
    ShowMessage(this, Message{QStringLiteral("无法打开日志/Cannot open the log：") + path,
                              QStringLiteral("日志/Log"), MessageIcon::kWarning, problem});
  });
  driver->SetCycleListener(log->Listener());
  log_action->setChecked(true);
}

void RegisterTableView::StopLog() {
  // The driver drops the listener before the log stops.
  driver->SetCycleListener({});
  log->Stop();
  log_action->setChecked(false);
}

bool RegisterTableView::Logging() const {
  return log->logging();
}

void RegisterTableView::Edited(bool afresh) {
  // The log's columns are the table's as it was.
  if (Logging()) StopLog();
  // The polls left as they were keep their counts and values; an edited or
  // new one, or a table opened from a file, starts afresh.
  std::vector<PollStatus> kept(polls.size());
  if (!afresh) {
    // Each new poll's entry names the earlier poll it goes on from, if any. For example, if
    // continued[1] is 0, the new second poll keeps the old first poll's status, count and values.
    const std::vector<std::optional<size_t>> continued = ContinuedPolls(counted_polls, polls);
    for (size_t i = 0; i < continued.size(); ++i) {
      if (continued[i] && *continued[i] < statuses.size()) kept[i] = statuses[*continued[i]];
    }
  }
  statuses = std::move(kept);
  // The table the statuses belong to, compared against at the next edit.
  counted_polls = polls;
  // The picked rows may have moved or gone.
  row_chart.Clear();
  driver->SetChartRows({});
  if (chart_pane) chart_pane->Changed();
  Rebuild();
  // With nothing running there is no run to replace; the new table is used at the next Run.
  if (!driver->running()) return;
  if (afresh) {
    driver->Start(polls);
  } else {
    driver->Continue(polls);
  }
}

// --- running ---

void RegisterTableView::SetRunning(bool on) {
  // Stopping always succeeds, and the tick and label follow.
  if (!on) {
    driver->Stop();
    run_action->setChecked(false);
    ShowRunState(QStringLiteral("已停止/Stopped"));
    return;
  }
  // The tick is cleared first, so a refused start leaves it unticked; it is set again only once
  // the port is known to be open.
  run_action->setChecked(false);
  if (!session.open()) {
    ShowMessage(this, HintMessage(Q(kPortNotOpen)));
    return;
  }
  run_action->setChecked(true);
  driver->Start(polls);
  ShowRunState(QStringLiteral("运行中/Running"));
}

bool RegisterTableView::Running() const {
  return driver->running();
}

void RegisterTableView::SetPortGoneHandler(std::function<void()> handler) {
  driver->on_device_gone = std::move(handler);
}

void RegisterTableView::ShowRunState(const QString& text) {
  run_state->setText(text);
}

void RegisterTableView::ApplyState(const PollTableState& state) {
  // A state whose poll count differs from the table's comes from before an edit, so its statuses
  // and chart points are dropped. The texts are still refreshed.
  if (state.statuses.size() == polls.size()) {
    statuses = state.statuses;
    if (row_chart.Append(state.chart) && chart_pane) chart_pane->Changed();
  }
  if (state.paused) {
    ShowRunState(QStringLiteral("已暂停：设备断开/Paused: the device has gone"));
  } else if (!state.stopped && driver->running()) {
    ShowRunState(QStringLiteral("运行中/Running"));
  }
  ShowTexts();
}

// --- showing ---

void RegisterTableView::Rebuild() {
  // The selection is remembered by poll and row, because the reset drops every index; it is
  // restored after the texts are refreshed.
  const size_t poll = SelectedPoll();
  const size_t row = SelectedRow();
  model->Rebuild();
  // Each heading spans every column. Spanning is set per row, so it is set again after every
  // reset.
  for (size_t i = 0; i < polls.size(); ++i)
    table->setFirstColumnSpanned(static_cast<int>(i), {}, true);
  table->expandAll();
  ShowTexts();
  Select(poll, row);
  EnableActions();
}

void RegisterTableView::ShowTexts() {
  model->Refresh(statuses, one_based);
  ShowHighlights();
}

void RegisterTableView::ShowHighlights() {
  if (const auto next_out = model->ShowLights()) {
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(*next_out - std::chrono::steady_clock::now());
    // Wakes at the earliest time a highlight goes out, rounded up and at least 1 ms. For example,
    // 240.3 ms left gives 241 ms. With nothing lit, the timer is not started.
    light_timer->start(static_cast<int>(std::max<int64_t>(1, wait.count())));
  }
}

void RegisterTableView::EnableActions() {
  // Edit, remove and move need a selected poll or row; adding to the chart needs a row.
  const bool any = SelectedPoll() != kNone;
  for (QAction* action : {edit_action, remove_action, up_action, down_action})
    action->setEnabled(any);
  add_row_action->setEnabled(!polls.empty());
  pick_action->setEnabled(SelectedRow() != kNone);
}

// --- the chart ---

QString RegisterTableView::TogglePick(size_t poll, size_t row) {
  // Unpicks a picked row, or asks the chart to pick it; a refusal text comes back and is empty on
  // success. The driver then gets the new picks for its states, and the tick and the pane are
  // refreshed.
  QString refusal;
  if (row_chart.Picked(poll, row)) {
    row_chart.Unpick(poll, row);
  } else {
    refusal = Q(row_chart.Pick(polls, poll, row));
  }
  driver->SetChartRows(row_chart.Picks());
  model->PickChanged(poll, row);
  if (chart_pane) chart_pane->Changed();
  return refusal;
}

void RegisterTableView::TogglePickSelected() {
  const size_t row = SelectedRow();
  if (row == kNone) return;
  // Only this path shows a refusal; a tick clicked in the model calls TogglePick and drops the
  // text it returns.
  const QString refusal = TogglePick(SelectedPoll(), row);
  if (!refusal.isEmpty()) ShowMessage(this, HintMessage(refusal));
}

void RegisterTableView::SetChartShown(bool on) {
  chart_action->setChecked(on);
  // The pane is made on first showing and added below the table; hiding before that creates
  // nothing.
  if (!chart_pane) {
    if (!on) return;
    chart_pane = new RowChartPane(row_chart, this);
    static_cast<QVBoxLayout*>(layout())->addWidget(chart_pane, 1);
  }
  chart_pane->setVisible(on);
}

}  // namespace qelmor::gui
