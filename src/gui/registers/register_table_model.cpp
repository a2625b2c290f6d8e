// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/registers/register_table_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTime>

#include <algorithm>

#include "consoles/register_table_text.h"

namespace qelmor::gui {
namespace {

QString Q(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

// A heading's index carries 0; a row's, its poll's place + 1.
constexpr quintptr kHeadingId = 0;

// The background brush a value cell gets while its row's highlight is lit (data, BackgroundRole).
const QColor kLit(255, 236, 150);

// The first and last of the places that changed, one span a poll.
struct Span {
  int first = -1;
  int last = -1;
  // Widens the span to take in `at`; first < 0 marks it empty. For example, Add(5), Add(2), Add(7)
  // leave first 2 and last 7.
  void Add(int at) {
    if (first < 0 || at < first) first = at;
    last = std::max(last, at);
  }
  bool empty() const { return first < 0; }
};

}  // namespace

// Keeps references to the polls and the chart, which must outlive the model, and starts with no
// sections, so the view shows nothing until the first Rebuild.
RegisterTableModel::RegisterTableModel(const std::vector<Poll>& table_polls,
                                       const RowChart& row_chart, QObject* parent)
    : QAbstractItemModel(parent), polls(table_polls), chart(row_chart) {}

// Resets the model, so the view drops every index it holds, then makes one section per poll and
// one Row per poll row. Fresh Rows have empty cells and are unlit, so the next Refresh finds every
// text changed. A row is chartable when RowChartRefusal gives empty text, and its tip is then
// pick_tip, so pick_tip must be set before this runs.
void RegisterTableModel::Rebuild() {
  beginResetModel();
  sections.assign(polls.size(), {});
  for (size_t i = 0; i < polls.size(); ++i) {
    sections[i].rows.resize(polls[i].rows.size());
    for (size_t j = 0; j < polls[i].rows.size(); ++j) {
      Row& row = sections[i].rows[j];
      const QString refusal = Q(RowChartRefusal(polls[i].rows[j]));
      row.chartable = refusal.isEmpty();
      row.chart_tip = row.chartable ? pick_tip : refusal;
    }
  }
  endResetModel();
}

// The steady clock drives the value lights; the time of day feeds the last reply's clock text.
// Only polls that have both a section and a poll are visited, so a table edited without a Rebuild
// is never read past its sections.
void RegisterTableModel::Refresh(const std::vector<PollStatus>& statuses, bool one_based) {
  const auto now = std::chrono::steady_clock::now();
  const std::chrono::milliseconds day_now(QTime::currentTime().msecsSinceStartOfDay());
  // Stands in for polls that have no status yet, for example when `statuses` is empty or shorter
  // than the table.
  static const PollStatus kNoStatus;
  for (size_t i = 0; i < sections.size() && i < polls.size(); ++i) {
    const Poll& poll = polls[i];
    Section& section = sections[i];
    const PollStatus& status = i < statuses.size() ? statuses[i] : kNoStatus;
    const std::u16string clock =
        status.last_reply ? ClockTextOf(*status.last_reply, now, day_now) : std::u16string();
    // A poll that CheckPoll rejects shows its problem on the heading line in place of its status.
    const PollCheck check = CheckPoll(poll);
    // The status on the heading's line, so every line is one high.
    QString heading =
        Q(PollHeading(poll, i, one_based)) + QStringLiteral(" | ") +
        (check.ok() ? Q(PollStatusText(status, clock))
                    : QStringLiteral("不能运行/Cannot run：") + Q(PollProblemText(check, poll)));
    // The heading is stored, and the view told, only when its text differs, so an unchanged status
    // costs no notice.
    if (heading != section.heading) {
      section.heading = std::move(heading);
      const QModelIndex at = IndexOf(i);
      emit dataChanged(at, at, {Qt::DisplayRole});
    }
    // The notice covers the rectangle from the first to the last changed row and column. For
    // example, changes at (row 3, kValue) and (row 8, kRaw) give one notice from (3, kValue) to
    // (8, kRaw), unchanged cells inside included.
    Span rows;
    Span columns;
    for (size_t j = 0; j < section.rows.size() && j < poll.rows.size(); ++j) {
      Row& row = section.rows[j];
      const RowCells cells = RowCellTexts(poll, poll.rows[j], status.values, one_based);
      // kChart is also the number of text columns; the chart column holds a tick, not text.
      const std::array<const std::u16string*, kChart> texts = {&cells.address, &cells.name,
                                                               &cells.value, &cells.raw};
      for (int column = 0; column < kChart; ++column) {
        QString text = Q(*texts[column]);
        if (text == row.cells[column]) continue;
        row.cells[column] = std::move(text);
        rows.Add(static_cast<int>(j));
        columns.Add(column);
      }
      // Every row's current value text is handed to its highlight on each refresh, changed or not.
      // The lit background itself is reported by ShowLights.
      row.light.Show(cells.value, now);
    }
    if (!rows.empty()) {
      emit dataChanged(IndexOf(i, rows.first, columns.first), IndexOf(i, rows.last, columns.last),
                       {Qt::DisplayRole});
    }
  }
}

// Compares each row's Lit(now) with the cached `lit` and sends one BackgroundRole notice per
// section, spanning the changed rows' value cells. It also returns the earliest time any highlight
// goes out, or nothing when none will.
std::optional<std::chrono::steady_clock::time_point> RegisterTableModel::ShowLights() {
  const auto now = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> next_out;
  for (size_t i = 0; i < sections.size(); ++i) {
    Span changed;
    for (size_t j = 0; j < sections[i].rows.size(); ++j) {
      Row& row = sections[i].rows[j];
      const bool lit = row.light.Lit(now);
      if (lit != row.lit) {
        row.lit = lit;
        changed.Add(static_cast<int>(j));
      }
      if (const auto out = row.light.GoesOutAt(now); out && (!next_out || *out < *next_out))
        next_out = out;
    }
    if (!changed.empty()) {
      emit dataChanged(IndexOf(i, changed.first, kValue), IndexOf(i, changed.last, kValue),
                       {Qt::BackgroundRole});
    }
  }
  return next_out;
}

// The tick reads the chart on demand, so only a notice is needed. An out-of-range poll or row
// gives an invalid index and no notice.
void RegisterTableModel::PickChanged(size_t poll, size_t row) {
  const QModelIndex at = IndexOf(poll, row, kChart);
  if (at.isValid()) emit dataChanged(at, at, {Qt::CheckStateRole});
}

// The internal id records the parent: 0 for a heading, poll + 1 for a row. For example, poll 2,
// row 5, kValue gives createIndex(5, kValue, 3), and the heading of poll 2 gives createIndex(2,
// column, 0). Anything out of range gives an invalid index.
QModelIndex RegisterTableModel::IndexOf(size_t poll, size_t row, int column) const {
  if (poll >= sections.size() || column < 0 || column >= kColumns) return {};
  if (row == kNone) return createIndex(static_cast<int>(poll), column, kHeadingId);
  if (row >= sections[poll].rows.size()) return {};
  return createIndex(static_cast<int>(row), column, static_cast<quintptr>(poll + 1));
}

// For a heading, the index's row is the poll; for a row, the poll is the id less one, so id 3
// gives poll 2.
size_t RegisterTableModel::PollOf(const QModelIndex& index) const {
  if (!index.isValid()) return kNone;
  return index.internalId() == kHeadingId ? static_cast<size_t>(index.row())
                                          : static_cast<size_t>(index.internalId() - 1);
}

size_t RegisterTableModel::RowOf(const QModelIndex& index) const {
  if (!index.isValid() || index.internalId() == kHeadingId) return kNone;
  return static_cast<size_t>(index.row());
}

// Top-level items are headings. Only a heading can parent rows, so asking for a child of a row
// gives an invalid index.
QModelIndex RegisterTableModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0) return {};
  if (!parent.isValid()) return IndexOf(static_cast<size_t>(row), kNone, column);
  if (parent.internalId() != kHeadingId) return {};
  return IndexOf(static_cast<size_t>(parent.row()), static_cast<size_t>(row), column);
}

// A row's parent is its poll's heading in column 0, which is IndexOf's default column.
QModelIndex RegisterTableModel::parent(const QModelIndex& index) const {
  if (!index.isValid() || index.internalId() == kHeadingId) return {};
  return IndexOf(index.internalId() - 1);
}

int RegisterTableModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(sections.size());
  // Only a heading's column-0 item has children; rows and the heading's other columns report none.
  if (parent.internalId() != kHeadingId || parent.column() != 0) return 0;
  return static_cast<int>(sections[static_cast<size_t>(parent.row())].rows.size());
}

int RegisterTableModel::columnCount(const QModelIndex&) const {
  return kColumns;
}

QVariant RegisterTableModel::data(const QModelIndex& index, int role) const {
  const size_t poll = PollOf(index);
  if (poll >= sections.size()) return {};
  const size_t row_at = RowOf(index);
  const int column = index.column();
  // A heading answers only in column 0, which the view spans across the whole line.
  if (row_at == kNone) {
    if (column != 0) return {};
    switch (role) {
      case Qt::DisplayRole:
      case Qt::ToolTipRole:
        return sections[poll].heading;
      case Qt::FontRole: {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      default:
        return {};
    }
  }
  const Row& row = sections[poll].rows[row_at];
  switch (role) {
    case Qt::DisplayRole:
      // The chart column shows no text, only its tick.
      return column < kChart ? QVariant(row.cells[column]) : QVariant();
    case Qt::TextAlignmentRole:
      return column == kValue ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::BackgroundRole:
      return column == kValue && row.lit ? QVariant(QBrush(kLit)) : QVariant();
    case Qt::CheckStateRole:
      if (column != kChart || !row.chartable) return {};
      // The tick follows the chart's own picks, not a flag stored here.
      return chart.Picked(poll, row_at) ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
      return column == kChart ? QVariant(row.chart_tip) : QVariant();
    default:
      return {};
  }
}

// The chart is never changed here. When the clicked state differs from the chart's,
// on_pick_clicked is called and the view decides. It returns true whether or not anything changed,
// and the tick then updates through PickChanged.
bool RegisterTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const size_t poll = PollOf(index);
  const size_t row = RowOf(index);
  if (role != Qt::CheckStateRole || index.column() != kChart || row == kNone) return false;
  // Rows that cannot be charted are not checkable, so their ticks cannot be set.
  if (!(flags(index) & Qt::ItemIsUserCheckable)) return false;
  const bool on = value.toInt() == Qt::Checked;
  if (on != chart.Picked(poll, row) && on_pick_clicked) on_pick_clicked(poll, row);
  return true;
}

Qt::ItemFlags RegisterTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const size_t poll = PollOf(index);
  const size_t row = RowOf(index);
  // Headings keep only enabled and selectable, because they have children.
  if (row == kNone) return flags;
  if (index.column() == kChart && poll < sections.size() && sections[poll].rows[row].chartable)
    flags |= Qt::ItemIsUserCheckable;
  return flags | Qt::ItemNeverHasChildren;
}

// Column titles only, one for each Column, for the horizontal header's display role.
QVariant RegisterTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kAddress:
      return QStringLiteral("地址/Address");
    case kName:
      return QStringLiteral("名称/Name");
    case kValue:
      return QStringLiteral("值/Value");
    case kRaw:
      return QStringLiteral("原始/Raw");
    case kChart:
      return QStringLiteral("绘图/Chart");
    default:
      return {};
  }
}

}  // namespace qelmor::gui
