#pragma once
// The library tree in the left pane: the loaded library's records of the
// current protocol as a tree of up to three levels.

#include <QTreeWidget>

#include <vector>

class CqelmorDoc;

class Cmy01TreeView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit Cmy01TreeView(CqelmorDoc& doc, QWidget* parent = nullptr);

  // One empty slot per record; warns when the library has no record.
  void PrepareSlots();
  // Inserts the items of the records of `protocol` (1 or 2).
  void FillTree(int protocol);
  // Removes every item.
  void ClearTree();

  int slave_address = 1;

 private:
  CqelmorDoc& doc;
  std::vector<QTreeWidgetItem*> item_slots;  // null: the record has no item
  int slot_count = 0;
};
