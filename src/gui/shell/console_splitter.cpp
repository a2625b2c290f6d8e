// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/shell/console_splitter.h"

namespace qelmor::gui {

// Horizontal, so the tree is the left pane and the console the right.
ConsoleSplitter::ConsoleSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
  setObjectName(QStringLiteral("splitter"));
  setAccessibleName(QStringLiteral("指令库和控制台/Library and console"));
  // A pane dragged to nothing would be neither shown nor hidden.
  setChildrenCollapsible(false);
  // A dragged divider sets the tree's width for the next ShowTree.
  connect(this, &QSplitter::splitterMoved, this, [this] { RememberTreeWidth(); });
}

void ConsoleSplitter::CreatePanes(QWidget* tree_view, QWidget* char_view, QWidget* modbus_view,
                                  int tree_width) {
  tree = tree_view;
  char_console = char_view;
  modbus_console = modbus_view;
  addWidget(tree);
  addWidget(char_console);
  addWidget(modbus_console);
  // The tree keeps its width when the window grows; the console takes the rest.
  setStretchFactor(0, 0);
  setStretchFactor(1, 1);
  setStretchFactor(2, 1);
  // The Modbus console starts hidden; Relayout then gives the character console everything beside
  // the tree.
  modbus_console->hide();
  tree_ideal_width = tree_width;
  tree_shown = true;
  Relayout(char_console);
}

void ConsoleSplitter::HideTree() {
  // The width is taken while the tree is still visible, since RememberTreeWidth ignores a hidden
  // tree.
  RememberTreeWidth();
  tree->hide();
  tree_shown = false;
  Relayout(ShownPane());
}

void ConsoleSplitter::ShowTree() {
  tree->show();
  tree_shown = true;
  Relayout(ShownPane());
}

void ConsoleSplitter::SwapConsole(qelmor::ConsoleProtocol from, qelmor::ConsoleProtocol to) {
  RememberTreeWidth();
  Console(from)->hide();
  QWidget* shown = Console(to);
  shown->show();
  Relayout(shown);
}

void ConsoleSplitter::ShowInstead(QWidget* pane, qelmor::ConsoleProtocol protocol) {
  RememberTreeWidth();
  // A pane not yet among the children is added once and stretches like the consoles.
  if (pane && indexOf(pane) < 0) {
    addWidget(pane);
    setStretchFactor(indexOf(pane), 1);
  }
  // The previous replacement is only hidden, not removed, so it keeps its state for a later
  // showing.
  if (instead && instead != pane) instead->hide();
  instead = pane;
  QWidget* shown = pane ? pane : Console(protocol);
  // A replacement pane hides both consoles; with nullptr only the console of `protocol` stays
  // visible.
  for (QWidget* console : {char_console, modbus_console}) console->setVisible(console == shown);
  shown->show();
  Relayout(shown);
}

QWidget* ConsoleSplitter::ShownPane() const {
  // Checks the pane's own hidden flag, so this answers correctly even before the window is shown.
  if (instead && !instead->isHidden()) return instead;
  return char_console->isHidden() ? modbus_console : char_console;
}

void ConsoleSplitter::RememberTreeWidth() {
  if (!tree || !tree_shown || tree->isHidden()) return;
  // Before the first layout the splitter reports no width yet.
  const int width_now = sizes().value(0);
  if (width_now > 0) tree_ideal_width = width_now;
}

void ConsoleSplitter::Relayout(QWidget* shown_console) {
  const int total = orientation() == Qt::Horizontal ? width() : height();
  // With a total of 1000, a tree of 250 and a 5 pixel handle, the shown pane gets 745; with the
  // tree hidden it gets all 1000, and every other pane gets 0.
  const int tree_part = tree_shown ? tree_ideal_width : 0;
  const int handle = tree_shown ? handleWidth() : 0;
  QList<int> widths;
  for (int i = 0; i < count(); ++i) {
    QWidget* pane = widget(i);
    if (pane == tree) {
      widths << tree_part;
    } else if (pane == shown_console) {
      // qMax(1, ...) keeps the shown pane's size positive when the splitter is narrower than the
      // tree.
      widths << qMax(1, total - tree_part - handle);
    } else {
      widths << 0;
    }
  }
  setSizes(widths);
}

}  // namespace qelmor::gui
