// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ribbon/ribbon_category.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>

#include <algorithm>

#include "gui/ribbon/ribbon_panel.h"

namespace qelmor::gui {

RibbonCategory::RibbonCategory(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("ribbonCategory"));
  setAttribute(Qt::WA_StyledBackground);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setContentsMargins(1, 1, 1, 1);  // inside the border the look draws
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(3, 3, 3, 3);
  row->setSpacing(2);
  row->addStretch(1);
}

void RibbonCategory::AddPanel(RibbonPanel* panel) {
  auto* row = static_cast<QHBoxLayout*>(layout());
  row->insertWidget(row->count() - 1, panel);
  panels << panel;
  // Shrinking goes size by size, and within a size from the right-most
  // panel to the left-most.
  steps.clear();
  for (const RibbonPanel::Size size :
       {RibbonPanel::Size::kSmallWithText, RibbonPanel::Size::kIconOnly,
        RibbonPanel::Size::kCollapsed}) {
    for (int i = static_cast<int>(panels.size()) - 1; i >= 0; --i) {
      const int index = static_cast<int>(panels[i]->Sizes().indexOf(size));
      if (index > 0) steps.append({i, index});
    }
  }
  InvalidateWidths();
}

void RibbonCategory::InvalidateWidths() {
  widths.clear();
  updateGeometry();
  if (!taken.isEmpty()) RefitSoon();
}

void RibbonCategory::RefitSoon() {
  if (refit_pending) return;
  refit_pending = true;
  QTimer::singleShot(0, this, [this] {
    refit_pending = false;
    widths.clear();
    taken.clear();
    updateGeometry();
    // A hidden row fits when it is shown and given its width.
    if (isVisible()) Fit();
  });
}

int RibbonCategory::PanelWidth(int panel_index, int size_index) const {
  if (widths.size() != panels.size()) {
    widths.clear();
    for (const RibbonPanel* panel : panels) widths.append(QList<int>(panel->Sizes().size(), -1));
  }
  int& width = widths[panel_index][size_index];
  if (width >= 0) return width;
  RibbonPanel* panel = panels[panel_index];
  const RibbonPanel::Size size = panel->Sizes()[size_index];
  if (size == RibbonPanel::Size::kCollapsed) {
    width = panel->CollapsedWidth();
  } else if (size == panel->CurrentSize()) {
    const QSize hint = panel->sizeHint();
    width = hint.width();
    tallest = std::max(tallest, hint.height());
  } else if (measuring) {
    // Trying a size shows and hides elements, which asks this row for its
    // size again: that asking gets the size shown now.
    return panel->sizeHint().width();
  } else {
    measuring = true;
    const RibbonPanel::Size shown = panel->CurrentSize();
    panel->SetSize(size);
    width = panel->sizeHint().width();
    // While fitting, the panel stays at the size tried: the fit ends by
    // setting every panel's size anyway, and a narrow window keeps this one.
    if (fitting) {
      tried = true;
    } else {
      panel->SetSize(shown);
    }
    measuring = false;
  }
  return width;
}

int RibbonCategory::WidthAt(const QList<int>& size_index) const {
  const QMargins margins = layout()->contentsMargins() + contentsMargins();
  int width = margins.left() + margins.right();
  for (int i = 0; i < panels.size(); ++i) width += PanelWidth(i, size_index[i]);
  return width + layout()->spacing() * static_cast<int>(panels.size());
}

QList<int> RibbonCategory::Plan(int target) const {
  QList<int> size_index(panels.size(), 0);
  int width = WidthAt(size_index);
  for (const Step& step : steps) {
    if (width <= target) break;
    // A collapsed panel can be wider than its icons, a smaller size no
    // narrower than a caption: such a step gains nothing.
    QList<int> trial = size_index;
    trial[step.panel] = step.size_index;
    const int narrower = WidthAt(trial);
    if (narrower < width) {
      size_index = trial;
      width = narrower;
    }
  }
  return size_index;
}

void RibbonCategory::Fit() {
  if (measuring) return;
  fitting = true;
  const QList<int> size_index = Plan(width());
  fitting = false;
  if (size_index == taken && !tried) return;
  tried = false;
  taken = size_index;
  for (int i = 0; i < panels.size(); ++i) panels[i]->SetSize(panels[i]->Sizes()[size_index[i]]);
}

int RibbonCategory::Height() const {
  for (const RibbonPanel* panel : panels) tallest = std::max(tallest, panel->sizeHint().height());
  const QMargins margins = layout()->contentsMargins() + contentsMargins();
  return tallest + margins.top() + margins.bottom();
}

QSize RibbonCategory::sizeHint() const {
  return {WidthAt(QList<int>(panels.size(), 0)), Height()};
}

QSize RibbonCategory::minimumSizeHint() const {
  return {WidthAt(Plan(0)), Height()};
}

void RibbonCategory::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  Fit();
}

void RibbonCategory::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
    widths.clear();
    tallest = 0;
    // The elements take the new style after this event: measure once they
    // have. Before the first polish nothing has been measured or fitted.
    if (testAttribute(Qt::WA_WState_Polished)) RefitSoon();
  }
}

}  // namespace qelmor::gui
