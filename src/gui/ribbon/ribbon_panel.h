// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One panel of a ribbon category: its elements above, its caption centred
// under them, a separator line on its right. When the ribbon is narrow the
// panel takes a smaller size: small buttons with text, then icons only, then
// one drop-down button that opens the whole panel.

#include <QFrame>
#include <QIcon>
#include <QList>

#include <functional>

class QGridLayout;
class QLabel;
class QToolButton;

namespace qelmor::gui {

class RibbonPanel : public QFrame {
  Q_OBJECT

 public:
  enum class Size { kLarge, kSmallWithText, kIconOnly, kCollapsed };
  // Places the panel's elements into its grid for a size other than
  // collapsed; the grid is empty when it is called.
  using Arrange = std::function<void(QGridLayout* grid, Size size)>;

  RibbonPanel(const QString& caption, QWidget* parent = nullptr);

  // The grid the elements go into.
  QGridLayout* Content() const { return content; }
  QString Caption() const;
  // Where the panel's elements live, whatever its size: an element created
  // here is never moved to another parent, which would restyle it (and make
  // a combo box build its drop-down list at once).
  QWidget* Body() const { return body; }

  // The sizes the panel can take, largest first, and how its elements sit
  // in each; `icon` is the collapsed button's picture.
  void SetArrangement(QList<Size> sizes, Arrange arrange, const QIcon& icon);
  const QList<Size>& Sizes() const { return sizes; }
  Size CurrentSize() const { return current; }
  void SetSize(Size size);
  // The panel's width when collapsed, known without collapsing it.
  int CollapsedWidth() const;
  // The button a collapsed panel shows instead of its elements.
  QToolButton* CollapsedButton() const { return collapsed_button; }
  // Shows the elements of a collapsed panel in a pop-up under its button.
  void OpenPopup();
  void ClosePopup();
  bool PopupOpen() const;

 signals:
  // The elements moved into the pop-up or back: the keyboard order must be
  // set again.
  void elementsMoved();

 private:
  QWidget* body;  // the elements; moves into the pop-up while collapsed
  QGridLayout* content;
  QLabel* caption_label;
  QToolButton* collapsed_button;
  QFrame* popup = nullptr;
  QList<Size> sizes{Size::kLarge};
  Arrange arrange;
  Size current = Size::kLarge;
};

// The panel that holds `element`, also while it sits in a collapsed
// panel's pop-up; null for none.
RibbonPanel* PanelOf(QWidget* element);

// A ribbon button drawn for a panel size: large with text under a 32-pixel
// icon, or a 16-pixel icon with text beside it, or the icon alone.
void SetButtonSize(QToolButton* button, RibbonPanel::Size size);

}  // namespace qelmor::gui
