// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/library_tree_view.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionViewItem>
#include <QTreeWidgetItemIterator>

#include "gui/common/message_box.h"
#include "gui/common/svg_icon.h"
#include "gui/consoles/character_console_view.h"
#include "gui/consoles/modbus_console_view.h"
#include "gui/library/address_baud_dialog.h"
#include "gui/library/choice_dialog.h"
#include "gui/library/library_document.h"
#include "gui/library/value_dialog.h"
#include "library/fill_plan.h"
#include "library/prepare_command.h"

// Outside every namespace: the resource initialiser is a global function.
static void InitLibraryTreeResources() {
  Q_INIT_RESOURCE(library_tree);
}

namespace qelmor::gui {

namespace {

constexpr int kImageSide = 32;

// Drawn when a row first shows it, not when the tree is built.
QIcon LevelImage(int level) {
  return SvgStripIcon(QStringLiteral(":/library_tree/level%1.svg").arg(level), 0, 1,
                      {QSize(kImageSide, kImageSide), QSize(2 * kImageSide, 2 * kImageSide)});
}

}  // namespace

LibraryTreeView::LibraryTreeView(LibraryDocument& doc, QWidget* parent)
    : QTreeWidget(parent), doc(doc) {
  OnInitialUpdate();
}

void LibraryTreeView::OnInitialUpdate() {
  InitLibraryTreeResources();
  for (int level = 1; level <= 3; ++level) level_images.push_back(LevelImage(level));
  setIconSize(QSize(kImageSide, kImageSide));
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);  // expand buttons, also at the top level
  // The column grows to the longest label shown and the tree scrolls
  // sideways, so no label is ever cut.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  // The hidden header asks for no room of its own: measuring its label (in
  // bold) loaded a bold font at every start only to be outgrown by the rows.
  headerItem()->setSizeHint(0, QSize(0, 0));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FollowTextColour();
  setFrameShape(QFrame::StyledPanel);
  setAccessibleName(QStringLiteral("指令库/Instruction Library"));
}

void LibraryTreeView::changeEvent(QEvent* event) {
  QTreeWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) FollowTextColour();
}

void LibraryTreeView::FollowTextColour() {
  // The style draws the expand arrows in the window's text colour, made for
  // the window's ground, not the tree's; a dark look would draw them light
  // on the tree's light ground.
  const QPalette current = palette();
  if (current.color(QPalette::WindowText) == current.color(QPalette::Text)) return;
  QPalette own = current;
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    own.setColor(group, QPalette::WindowText, current.color(group, QPalette::Text));
  setPalette(own);
}

void LibraryTreeView::PrepareSlots() {
  slot_count = doc.record_count;
  item_slots.assign(static_cast<size_t>(slot_count), nullptr);
  if (doc.records.empty()) {
    ShowMessage(this, HintMessage(QStringLiteral("文件打开失败/Failed to open file")));
  }
}

void LibraryTreeView::FillTree(qelmor::ConsoleProtocol protocol) {
  slot_count = doc.record_count;
  item_slots.resize(static_cast<size_t>(slot_count), nullptr);
  // Children are added to parents that are not in the control yet, and the
  // top-level items go in at once: one model update instead of one per item.
  QList<QTreeWidgetItem*> top_level;
  for (const qelmor::FillStep& step : qelmor::PlanFill(doc.records, static_cast<int>(protocol))) {
    if (step.slot >= slot_count) break;
    const qelmor::LibraryRecord& record = doc.records[static_cast<size_t>(step.slot)];
    auto* item = new QTreeWidgetItem();
    const QString label = QString::fromStdU16String(record.label);
    item->setText(0, label);
    item->setToolTip(0, label);
    item->setIcon(0, level_images[static_cast<size_t>(step.image)]);
    item->setData(0, kIdRole, record.id);
    if (step.parent_slot >= 0) {
      item_slots[static_cast<size_t>(step.parent_slot)]->addChild(item);
    } else {
      top_level.append(item);
    }
    item_slots[static_cast<size_t>(step.slot)] = item;
  }
  addTopLevelItems(top_level);
}

void LibraryTreeView::ClearTree() {
  clear();
  slot_count = doc.record_count;
  item_slots.assign(static_cast<size_t>(slot_count), nullptr);
  expanded_ids.clear();
}

void LibraryTreeView::SwitchProtocol(qelmor::ConsoleProtocol from, qelmor::ConsoleProtocol to) {
  QSet<int> expanded;
  for (QTreeWidgetItemIterator it(this); *it; ++it)
    if ((*it)->isExpanded()) expanded.insert((*it)->data(0, kIdRole).toInt());
  QHash<int, QSet<int>> kept = std::move(expanded_ids);
  kept.insert(static_cast<int>(from), expanded);
  ClearTree();
  expanded_ids = std::move(kept);
  FillTree(to);
  const QSet<int> to_expand = expanded_ids.value(static_cast<int>(to));
  for (QTreeWidgetItemIterator it(this); *it; ++it)
    if (to_expand.contains((*it)->data(0, kIdRole).toInt())) (*it)->setExpanded(true);
}

void LibraryTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The control's own handling (expanding, collapsing) always runs.
  QTreeWidget::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) OnDoubleClick(event->position().toPoint());
}

void LibraryTreeView::keyPressEvent(QKeyEvent* event) {
  QTreeWidgetItem* item = currentItem();
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && item) {
    event->accept();
    RunLibraryCommand(item->data(0, kIdRole).toInt());
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

bool LibraryTreeView::HitsIconOrLabel(QTreeWidgetItem* item, const QPoint& pos) {
  const QModelIndex index = indexFromItem(item);
  const QRect cell = visualRect(index);  // starts after the indentation and the button
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = cell;
  const int content_width = itemDelegateForIndex(index)->sizeHint(option, index).width();
  QRect content = cell;
  if (layoutDirection() == Qt::RightToLeft) {
    content.setLeft(cell.right() - content_width + 1);
  } else {
    content.setWidth(content_width);
  }
  return content.contains(pos);
}

void LibraryTreeView::OnDoubleClick(const QPoint& pos) {
  QTreeWidgetItem* item = itemAt(pos);
  if (!item || !HitsIconOrLabel(item, pos)) return;
  setCurrentItem(item);
  RunLibraryCommand(item->data(0, kIdRole).toInt());
}

void LibraryTreeView::RunLibraryCommand(int id) {
  const qelmor::LibraryRecord* found = qelmor::FindRecord(doc.records, id);
  if (!found) return;
  // A copy: the dialogs run a nested event loop, the document's list must
  // not be relied on across it.
  const qelmor::LibraryRecord record = *found;
  const qelmor::DialogPlan plan = qelmor::PlanDialog(record);
  if (!plan.prepares) return;

  qelmor::DialogAnswer answer;
  switch (plan.dialog) {
    case qelmor::LibraryDialog::kNone:
      break;
    case qelmor::LibraryDialog::kAddressAndBaud: {
      AddressBaudDialog dialog(this);
      if (dialog.exec() != QDialog::Accepted) return;
      answer.new_address = dialog.new_address.toStdU16String();
      answer.baud_index = dialog.baud_index;
      break;
    }
    case qelmor::LibraryDialog::kValue: {
      ValueDialog dialog(this);
      dialog.label_text = QString::fromStdU16String(plan.label);
      dialog.value_text = QString::fromStdU16String(plan.value);
      if (record.protocol == static_cast<int32_t>(qelmor::ConsoleProtocol::kModbus)) {
        dialog.value_problem = [&record](const std::u16string& value) {
          return qelmor::ModbusValueProblem(record, value);
        };
      }
      if (dialog.exec() != QDialog::Accepted) return;
      answer.value = dialog.value_text.toStdU16String();
      break;
    }
    case qelmor::LibraryDialog::kChoice: {
      ChoiceDialog dialog(this);
      dialog.label_text = QString::fromStdU16String(plan.label);
      dialog.choice = QString::fromStdU16String(plan.options);
      if (dialog.exec() != QDialog::Accepted) return;
      answer.choice = dialog.choice.toStdU16String();
      break;
    }
  }

  const qelmor::PreparedCommand prepared = qelmor::PrepareCommand(record, slave_address, answer);
  if (!prepared.refusal.empty()) {
    // Nothing is put into a console: the user mends the slave ID or the value.
    ShowMessage(this, HintMessage(QString::fromStdU16String(prepared.refusal)));
    return;
  }
  if (prepared.kind == qelmor::PreparedCommand::Kind::Character) {
    if (CharacterConsoleView* view = doc.FindView<CharacterConsoleView>())
      view->ShowCommand(prepared.command);
  } else if (prepared.kind == qelmor::PreparedCommand::Kind::Modbus) {
    if (ModbusConsoleView* view = doc.FindView<ModbusConsoleView>()) {
      if (const auto& r = prepared.request) {
        view->ShowRequest(r->slave, r->function, r->address, r->quantity, r->data, r->radix);
      }
      view->SetReplyFormat(prepared.reply_format);
    }
  }
  if (prepared.params) {
    // The value entered is offered next time; it lives until the library closes.
    const qelmor::LibraryRecord* target = qelmor::FindRecord(doc.records, id);
    if (target && *target == record) {
      doc.records[static_cast<size_t>(id) - 1].params = *prepared.params;
    }
  }
}

}  // namespace qelmor::gui
