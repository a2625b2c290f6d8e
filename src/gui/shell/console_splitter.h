// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The client area: the library tree on the left and one of the two consoles
// on the right. All three views live as long as the window; hiding the tree
// and switching consoles only hides and shows them, so their texts, records
// and running timers survive.

#include <QSplitter>

#include "library/library_record.h"

namespace qelmor::gui {

class ConsoleSplitter : public QSplitter {
  Q_OBJECT

 public:
  explicit ConsoleSplitter(QWidget* parent = nullptr);

  // Takes the three views: the tree in column 0, `tree_width` pixels wide,
  // the character console beside it, the Modbus console hidden.
  void CreatePanes(QWidget* tree, QWidget* char_console, QWidget* modbus_console, int tree_width);

  void HideTree();
  // The tree comes back at the width it had, also one the user dragged.
  void ShowTree();
  // Hides the console of protocol `from` and shows the one of `to` in its place.
  void SwapConsole(qelmor::ConsoleProtocol from, qelmor::ConsoleProtocol to);

  // Shows `pane` in the console's place, added at its first showing (a view
  // built on demand); nullptr puts the console of `protocol` back.
  void ShowInstead(QWidget* pane, qelmor::ConsoleProtocol protocol);
  // The pane shown beside the tree.
  QWidget* ShownPane() const;

  QWidget* Tree() const { return tree; }
  QWidget* Console(qelmor::ConsoleProtocol protocol) const {
    return protocol == qelmor::ConsoleProtocol::kModbus ? modbus_console : char_console;
  }

  // False while the console is alone.
  bool tree_shown = true;

 private:
  void Relayout(QWidget* shown_console);
  void RememberTreeWidth();

  QWidget* tree = nullptr;
  QWidget* char_console = nullptr;
  QWidget* modbus_console = nullptr;
  QWidget* instead = nullptr;  // shown in place of the consoles, when set
  int tree_ideal_width = 0;
};

}  // namespace qelmor::gui
