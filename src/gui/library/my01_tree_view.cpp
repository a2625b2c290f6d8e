/*
 * A tree of the loaded library for a CqelmorDoc, built in two steps. PrepareSlots sizes one item
 * slot per record, then FillTree walks the steps PlanFill gives for a protocol and hangs each new
 * item under the item already stored in its parent's slot. ClearTree empties both the control and
 * the slots. Items carry only the label and, under Qt::UserRole, the record id.
 */
#include "gui/library/my01_tree_view.h"

#include "gui/common/message_box.h"
#include "gui/library/qelmor_doc.h"
#include "library/fill_plan.h"

using qelmor::gui::Message;
using qelmor::gui::MessageIcon;

Cmy01TreeView::Cmy01TreeView(CqelmorDoc& doc, QWidget* parent) : QTreeWidget(parent), doc(doc) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setAccessibleName(QStringLiteral("指令库/Instruction Library"));
}

void Cmy01TreeView::PrepareSlots() {
  slot_count = doc.record_count;
  item_slots.assign(static_cast<size_t>(slot_count), nullptr);
  if (doc.records.empty()) {
    qelmor::gui::ShowMessage(this, Message{QStringLiteral("文件打开失败/Failed to open file"),
                                           QStringLiteral("提示/Hint"),
                                           MessageIcon::Information,
                                           {}});
  }
}

void Cmy01TreeView::FillTree(int protocol) {
  slot_count = doc.record_count;
  item_slots.resize(static_cast<size_t>(slot_count), nullptr);
  for (const qelmor::FillStep& step : qelmor::PlanFill(doc.records, protocol)) {
    // The first step whose slot lies past the array ends the whole fill, and no later step is
    // looked at.
    if (step.slot >= slot_count) break;
    const qelmor::myAllpack& record = doc.records[static_cast<size_t>(step.slot)];
    // A parent slot that holds no item yet also yields null, so such an item goes in at the top
    // level.
    QTreeWidgetItem* parent_item =
        step.parent_slot >= 0 ? item_slots[static_cast<size_t>(step.parent_slot)] : nullptr;
    auto* item = new QTreeWidgetItem();
    item->setText(0, QString::fromStdU16String(record.label));
    item->setData(0, Qt::UserRole, record.id);
    if (parent_item) {
      parent_item->addChild(item);
    } else {
      addTopLevelItem(item);
    }
    item_slots[static_cast<size_t>(step.slot)] = item;
  }
}

void Cmy01TreeView::ClearTree() {
  clear();
  // Sized from the document's current count, so a ClearTree after the records are dropped leaves
  // no slots.
  item_slots.assign(static_cast<size_t>(doc.record_count), nullptr);
  slot_count = doc.record_count;
}
