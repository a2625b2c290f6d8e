// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ribbon/ribbon_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "gui/ribbon/ribbon_images.h"

namespace qelmor::gui {

namespace {

// Clears the grid before each arrangement. The layout items are deleted, but the widgets they held
// stay children of the body, so the arrange callback can place the same elements again. Row and
// column stretches go back to 0, so a stretch set for one size does not carry into the next.
void Empty(QGridLayout* grid) {
  while (QLayoutItem* item = grid->takeAt(0)) delete item;
  for (int row = 0; row < grid->rowCount(); ++row) grid->setRowStretch(row, 0);
  for (int column = 0; column < grid->columnCount(); ++column) grid->setColumnStretch(column, 0);
}

}  // namespace

// Builds a column of three parts: the body holding the element grid, the collapsed button (hidden
// until the panel collapses), and the caption. The object names set here are what RibbonStyle
// matches when it paints the panel and its caption.
RibbonPanel::RibbonPanel(const QString& caption, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("ribbonPanel"));
  setAttribute(Qt::WA_StyledBackground);
  setAccessibleName(caption);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  setContentsMargins(1, 1, 1, 1);  // inside the border the look draws
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 3, 4, 1);
  column->setSpacing(2);
  body = new QWidget(this);
  body->setObjectName(QStringLiteral("ribbonPanelBody"));
  content = new QGridLayout(body);
  content->setContentsMargins(0, 0, 0, 0);
  content->setHorizontalSpacing(4);
  content->setVerticalSpacing(2);
  column->addWidget(body, 1);

  collapsed_button = new QToolButton(this);
  collapsed_button->setObjectName(QStringLiteral("ribbonCollapsedPanel"));
  // The caption over two lines ("串口设置" above "Setup") keeps the button
  // narrow; the mark says it drops down.
  QString shown = caption;
  shown.replace(QLatin1Char('/'), QLatin1Char('\n'));
  collapsed_button->setText(shown + QStringLiteral(" ▾"));
  collapsed_button->setAccessibleName(caption);
  collapsed_button->setToolTip(caption + QStringLiteral(" — 展开面板/Open the panel"));
  collapsed_button->setAutoRaise(true);
  // Tab focus only: a click does not take the keyboard focus, but Tab still reaches the button.
  collapsed_button->setFocusPolicy(Qt::TabFocus);
  collapsed_button->setArrowType(Qt::NoArrow);
  // Sized as a large button, so a collapsed panel stands as tall as panels that keep their
  // elements.
  SetButtonSize(collapsed_button, Size::kLarge);
  collapsed_button->hide();
  connect(collapsed_button, &QToolButton::clicked, this, &RibbonPanel::OpenPopup);
  column->addWidget(collapsed_button, 1);

  caption_label = new QLabel(caption, this);
  caption_label->setObjectName(QStringLiteral("ribbonPanelCaption"));
  caption_label->setAttribute(Qt::WA_StyledBackground);  // a band in the look's colour
  caption_label->setContentsMargins(6, 5, 6, 4);
  caption_label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  column->addWidget(caption_label);
}

QString RibbonPanel::Caption() const {
  return caption_label->text();
}

void RibbonPanel::SetArrangement(QList<Size> panel_sizes, Arrange panel_arrange,
                                 const QIcon& icon) {
  sizes = std::move(panel_sizes);
  arrange = std::move(panel_arrange);
  collapsed_button->setIcon(icon);
  current = Size::kCollapsed;  // forces the first arrangement
  // On the first call the body is still the panel's child, so the move-back branch is skipped, but
  // the step from collapsed still counts as a move and emits elementsMoved.
  SetSize(sizes.first());
}

void RibbonPanel::SetSize(Size size) {
  // Nothing happens for the size already shown, for a size SetArrangement did not list, or before
  // any arrangement exists.
  if (size == current || !sizes.contains(size) || !arrange) return;
  const bool collapse = size == Size::kCollapsed;
  // Only a step into or out of collapsed moves the body to another parent.
  const bool moves = collapse || current == Size::kCollapsed;
  Empty(content);
  // A collapsed panel shows its elements at their largest in the pop-up.
  arrange(content, collapse ? sizes.first() : size);
  if (collapse) {
    // The pop-up is made on the first collapse, as a child of the panel, and is reused by every
    // later collapse.
    if (!popup) {
      popup = new QFrame(this, Qt::Popup);
      popup->setObjectName(QStringLiteral("ribbonPanelPopup"));
      popup->setAccessibleName(Caption());
      popup->setFrameShape(QFrame::StyledPanel);
      auto* layout = new QVBoxLayout(popup);
      layout->setContentsMargins(6, 6, 6, 6);
    }
    // Adding the body to the pop-up's layout makes the pop-up its parent.
    popup->layout()->addWidget(body);
    body->show();
  } else if (current == Size::kCollapsed && body->parentWidget() != this) {
    if (popup) popup->hide();
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, body, 1);
    body->show();
  }
  collapsed_button->setVisible(collapse);
  caption_label->setVisible(!collapse);
  current = size;
  // The new arrangement's size counts at once, not after the next layout pass.
  content->invalidate();
  body->updateGeometry();
  layout()->invalidate();
  updateGeometry();
  // Only a move between the ribbon and the pop-up changes which elements Tab can reach, so no
  // other size change emits the signal.
  if (moves) emit elementsMoved();
}

int RibbonPanel::CollapsedWidth() const {
  // Found from the button's hint plus the column's and the frame's side margins. For example, a
  // hint 60 wide gives 60 + 4 + 4 + 1 + 1 = 70.
  const QMargins margins = layout()->contentsMargins() + contentsMargins();
  return collapsed_button->sizeHint().width() + margins.left() + margins.right();
}

void RibbonPanel::OpenPopup() {
  // Does nothing unless the panel is collapsed.
  if (current != Size::kCollapsed || !popup) return;
  popup->adjustSize();
  // A Qt::Popup is a window of its own, so it is placed in screen coordinates: its top-left corner
  // sits at the collapsed button's bottom-left.
  popup->move(collapsed_button->mapToGlobal(QPoint(0, collapsed_button->height())));
  popup->show();
  // The keyboard goes to the first element it can reach.
  for (QWidget* element : body->findChildren<QWidget*>()) {
    if (element->isEnabled() && element->isVisibleTo(popup) &&
        (element->focusPolicy() & Qt::TabFocus)) {
      element->setFocus(Qt::PopupFocusReason);
      break;
    }
  }
}

void RibbonPanel::ClosePopup() {
  if (popup) popup->hide();
}

bool RibbonPanel::PopupOpen() const {
  return popup && popup->isVisible();
}

// The pop-up is a child of the panel, so the walk up from an element in the pop-up reaches the
// panel through it.
RibbonPanel* PanelOf(QWidget* element) {
  // Parents, not windows: the pop-up is a window of its own.
  for (QObject* up = element; up; up = up->parent())
    if (auto* panel = qobject_cast<RibbonPanel*>(up)) return panel;
  return nullptr;
}

void SetButtonSize(QToolButton* button, RibbonPanel::Size size) {
  using Size = RibbonPanel::Size;
  // Collapsed counts as large. Expanding height lets large buttons fill the panel, and the minimum
  // width of 52 keeps short labels from making thin buttons.
  if (size == Size::kLarge || size == Size::kCollapsed) {
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(kLargeImageSide, kLargeImageSide));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    button->setMinimumWidth(52);
  } else {
    // Small sizes are fixed both ways. The minimum width goes back to 0, so a button that was
    // large does not keep its 52.
    button->setToolButtonStyle(size == Size::kIconOnly ? Qt::ToolButtonIconOnly
                                                       : Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(kSmallImageSide, kSmallImageSide));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumWidth(0);
  }
}

}  // namespace qelmor::gui
