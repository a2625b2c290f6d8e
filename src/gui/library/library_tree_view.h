// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The library tree in the left pane: the loaded library's records of the
// current protocol as a tree of up to three levels. Double-clicking a
// level-3 command prepares it in the console of its protocol.

#include <QHash>
#include <QSet>
#include <QTreeWidget>

#include <vector>

#include "library/library_record.h"

namespace qelmor::gui {

class LibraryDocument;

class LibraryTreeView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit LibraryTreeView(LibraryDocument& doc, QWidget* parent = nullptr);

  // One empty slot per record; warns when the library has no record.
  void PrepareSlots();
  // Inserts the items of the records of `protocol` (1 or 2).
  void FillTree(qelmor::ConsoleProtocol protocol);
  // Removes every item (and what was kept of each protocol's expansion).
  void ClearTree();
  // Shows the records of `to` instead of those of `from`, each protocol's
  // branches expanded as the user last left them.
  void SwitchProtocol(qelmor::ConsoleProtocol from, qelmor::ConsoleProtocol to);

  // Prepares the record of the item at `pos` (viewport coordinates) when the
  // point lies on the item's icon or text.
  void OnDoubleClick(const QPoint& pos);

  // The item data role that holds the record's id.
  static constexpr int kIdRole = Qt::UserRole;

  // 00 to FF from the ribbon; kNoSlaveAddress while its text is refused, and
  // then a command that needs the address is refused too.
  static constexpr int kNoSlaveAddress = -1;
  int slave_address = 1;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Enter on the current item does what a double-click on it does, so the
  // library works from the keyboard too.
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void OnInitialUpdate();
  // Expand arrows in the colour of the tree's text, whatever the look.
  void FollowTextColour();
  // True when `pos` lies on the icon or text of `item`, not on the
  // indentation, the expand button or the empty space right of the text.
  bool HitsIconOrLabel(QTreeWidgetItem* item, const QPoint& pos);
  void RunLibraryCommand(int id);

  LibraryDocument& doc;
  std::vector<QIcon> level_images;
  std::vector<QTreeWidgetItem*> item_slots;  // null: the record has no item
  int slot_count = 0;
  QHash<int, QSet<int>> expanded_ids;  // per protocol, the record ids expanded
};

}  // namespace qelmor::gui
