// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "寄存器表/Register table": the third view of the right pane. One section a
// poll (its heading and status), one line a row (address, name, value, raw
// hex); a changed value is lit for a moment. Polls and rows are added,
// edited, removed and moved with the buttons or their keys; the polls run on
// the port's worker (PollDriver) while "运行/Run" is on.

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "consoles/poll.h"
#include "consoles/poll_run.h"
#include "consoles/row_chart.h"
#include "consoles/workspace_file.h"
#include "gui/registers/register_table_model.h"

class QAction;
class QCheckBox;
class QLabel;
class QTimer;
class QToolButton;
class QTreeView;

namespace qelmor {
class PortSession;
}

namespace qelmor::gui {

class CycleLog;
class PollDriver;
class RowChartPane;
class WorkspaceFiles;
class WindowInbox;

class RegisterTableView : public QWidget {
  Q_OBJECT

 public:
  RegisterTableView(PortSession& session, QWidget* parent);
  ~RegisterTableView() override;

  const std::vector<Poll>& Polls() const { return polls; }
  bool OneBased() const { return one_based; }
  // Replaces the table (a workspace opened); a running table runs the new polls.
  void SetPolls(std::vector<Poll> new_polls, bool one_based_addresses);
  void SetOneBased(bool on);

  // The selected poll and row (row npos: the poll's heading); npos when none.
  static constexpr size_t kNone = RegisterTableModel::kNone;
  size_t SelectedPoll() const;
  size_t SelectedRow() const;
  void Select(size_t poll, size_t row = kNone);

  // What the buttons and keys do.
  void AddPoll(const Poll& poll);
  void AddRow(size_t poll, const PollRow& row);
  void ReplacePoll(size_t index, const Poll& poll);
  void ReplaceRow(size_t poll, size_t row, const PollRow& new_row);
  void RemoveSelected();
  void MoveSelected(int delta);
  // Opens the dialog of the selection (a poll or a row).
  void EditSelected();
  void AddPollWithDialog();
  void AddRowWithDialog();
  // Enter or a double-click on a row: the typed edit of a holding register or
  // a coil, written at OK; a read-only row says why instead.
  void WriteSelected();
  // Writes `text` to the row as its typed edit does: refused, or sent on the
  // worker; the outcome is shown in WriteState (and a message when it failed)
  // and the row's poll reads it back at once.
  void WriteRow(size_t poll, size_t row, const QString& text);
  QLabel* WriteState() const { return write_state; }
  bool WriteInFlight() const { return writing; }

  // The workspace file: the table and the window's line (through these two,
  // set by the window). Read and written off the window's thread; a file
  // that cannot be used gets a message box naming what is wrong.
  std::function<WorkspaceLine()> current_line;
  std::function<void(const WorkspaceLine&)> apply_line;
  void OpenWorkspace(const QString& path);
  void SaveWorkspace(const QString& path);
  void OpenWorkspaceWithDialog();
  void SaveWorkspaceWithDialog();
  bool WorkspaceBusy() const;
  const QString& WorkspacePath() const { return workspace_path; }
  // The CSV log: one row per poll cycle, every row's value in a column of its
  // own. It ends when the polls are edited (its columns would no longer match).
  void StartLog(const QString& path);
  void StopLog();
  bool Logging() const;
  QAction* log_action = nullptr;
  QAction* open_action = nullptr;
  QAction* save_action = nullptr;
  QToolButton* recent_button = nullptr;

  // "运行/Run": refused with a message while the port is closed.
  void SetRunning(bool on);
  bool Running() const;
  // Called when a poll found the port's device gone.
  void SetPortGoneHandler(std::function<void()> handler);

  QTreeView* Table() const { return table; }
  RegisterTableModel* Model() const { return model; }
  QLabel* RunState() const { return run_state; }
  QAction* run_action = nullptr;
  QAction* add_poll_action = nullptr;
  QAction* add_row_action = nullptr;
  QAction* edit_action = nullptr;
  QAction* remove_action = nullptr;
  QAction* up_action = nullptr;
  QAction* down_action = nullptr;
  QCheckBox* one_based_box = nullptr;

  // The chart of the rows picked in the chart column (or with pick_action),
  // shown and hidden with chart_action; made when first shown.
  QString TogglePick(size_t poll, size_t row);
  void TogglePickSelected();
  void SetChartShown(bool on);
  const RowChart& Chart() const { return row_chart; }
  RowChartPane* ChartPane() const { return chart_pane; }
  QAction* pick_action = nullptr;
  QAction* chart_action = nullptr;

  using Column = RegisterTableModel::Column;
  static constexpr Column kAddress = RegisterTableModel::kAddress;
  static constexpr Column kName = RegisterTableModel::kName;
  static constexpr Column kValue = RegisterTableModel::kValue;
  static constexpr Column kRaw = RegisterTableModel::kRaw;
  static constexpr Column kChart = RegisterTableModel::kChart;
  // The text of a cell (a heading's in column 0) as shown.
  QString CellText(size_t poll, size_t row, int column) const;

 private:
  void CreateActions();
  // The table's structure from `polls`, selection kept.
  void Rebuild();
  // The polls changed; `afresh`: every poll's counts start again.
  void Edited(bool afresh = false);
  void ApplyState(const PollTableState& state);
  void ShowTexts();
  void ShowHighlights();
  void ShowRunState(const QString& text);
  void EnableActions();
  void ShowRecentWorkspaces(const QStringList& paths);
  // A file that could not be used gets its box (`failure` and the path, the
  // problem under it); a good one becomes the current and most recent.
  bool Settle(const QString& failure, const QString& path, const QString& problem);

  PortSession& session;
  std::vector<Poll> polls;
  bool one_based = false;
  std::vector<PollStatus> statuses;
  std::vector<Poll> counted_polls;  // the polls `statuses` belong to
  QTreeView* table = nullptr;
  RegisterTableModel* model = nullptr;
  QLabel* run_state = nullptr;
  QLabel* write_state = nullptr;
  bool writing = false;
  PollDriver* driver = nullptr;
  WindowInbox* inbox = nullptr;
  WorkspaceFiles* files = nullptr;
  std::unique_ptr<CycleLog> log;
  QString workspace_path;
  QTimer* light_timer = nullptr;  // the next light goes out
  RowChart row_chart;
  RowChartPane* chart_pane = nullptr;
};

}  // namespace qelmor::gui
