// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The register table's items: one parent a poll (its heading and status on
// one line, across the row), one child a row (address, name, value, raw hex,
// chart tick). Texts come from the core's table texts and are kept here, so
// painting reads them without recomputing; a refresh reports each poll's
// changed cells as one block, not cell by cell, so a 2,000-row table at full
// rate costs the view a few notices a repaint.

#include <QAbstractItemModel>
#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "consoles/poll.h"
#include "consoles/poll_scheduler.h"
#include "consoles/row_chart.h"
#include "consoles/value_highlight.h"

namespace qelmor::gui {

class RegisterTableModel : public QAbstractItemModel {
 public:
  enum Column { kAddress, kName, kValue, kRaw, kChart, kColumns };
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // Reads `polls` and `chart`, which outlive it.
  RegisterTableModel(const std::vector<Poll>& polls, const RowChart& chart, QObject* parent);

  // The polls' structure changed: every item anew, values and lights empty.
  void Rebuild();
  // The texts for `statuses` (one a poll, or none); changed values light up.
  void Refresh(const std::vector<PollStatus>& statuses, bool one_based);
  // Lights that went out since; when the next one goes out, if any is lit.
  std::optional<std::chrono::steady_clock::time_point> ShowLights();
  // The row's chart tick follows the chart.
  void PickChanged(size_t poll, size_t row);

  // A chart tick clicked: the view decides (the chart may refuse).
  std::function<void(size_t poll, size_t row)> on_pick_clicked;
  // The tooltip of a chart tick that can be ticked.
  QString pick_tip;

  QModelIndex IndexOf(size_t poll, size_t row = kNone, int column = 0) const;
  // The poll and row of an index (row kNone for a heading; both for none).
  size_t PollOf(const QModelIndex& index) const;
  size_t RowOf(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Row {
    std::array<QString, kChart> cells;
    QString chart_tip;  // why it cannot be charted, or how to chart it
    bool chartable = false;
    bool lit = false;
    ValueHighlight light;
  };
  struct Section {
    QString heading;
    std::vector<Row> rows;
  };

  const std::vector<Poll>& polls;
  const RowChart& chart;
  std::vector<Section> sections;
};

}  // namespace qelmor::gui
