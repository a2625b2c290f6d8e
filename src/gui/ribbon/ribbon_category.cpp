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
  if (taken >= 0) Fit();
}

void RibbonCategory::Measure() const {
  // Trying the sizes shows and hides elements, which asks this row for its
  // size again: that asking waits for the measure.
  if (!widths.isEmpty() || measuring) return;
  measuring = true;
  QList<QList<int>> measured;
  int tall = 0;
  for (RibbonPanel* panel : panels) {
    const RibbonPanel::Size shown = panel->CurrentSize();
    QList<int> panel_widths;
    for (const RibbonPanel::Size size : panel->Sizes()) {
      panel->SetSize(size);
      panel->layout()->invalidate();
      const QSize hint = panel->sizeHint();
      panel_widths << hint.width();
      tall = std::max(tall, hint.height());
    }
    panel->SetSize(shown);
    measured << panel_widths;
  }
  widths = measured;
  tallest = tall;
  measuring = false;
  const_cast<RibbonCategory*>(this)->updateGeometry();
}

int RibbonCategory::WidthAfter(int step_count) const {
  Measure();
  if (widths.isEmpty()) return 0;
  QList<int> size_index(panels.size(), 0);
  for (int k = 0; k < step_count; ++k) size_index[steps[k].panel] = steps[k].size_index;
  const QMargins margins = layout()->contentsMargins() + contentsMargins();
  int width = margins.left() + margins.right();
  for (int i = 0; i < panels.size(); ++i) width += widths[i][size_index[i]];
  return width + layout()->spacing() * static_cast<int>(panels.size());
}

void RibbonCategory::Fit() {
  if (measuring) return;
  int count = 0;
  while (count < steps.size() && WidthAfter(count) > width()) ++count;
  if (count == taken) return;
  taken = count;
  QList<int> size_index(panels.size(), 0);
  for (int k = 0; k < count; ++k) size_index[steps[k].panel] = steps[k].size_index;
  for (int i = 0; i < panels.size(); ++i) panels[i]->SetSize(panels[i]->Sizes()[size_index[i]]);
}

int RibbonCategory::Height() const {
  Measure();
  const QMargins margins = layout()->contentsMargins() + contentsMargins();
  return tallest + margins.top() + margins.bottom();
}

QSize RibbonCategory::sizeHint() const {
  return {WidthAfter(0), Height()};
}

QSize RibbonCategory::minimumSizeHint() const {
  return {WidthAfter(static_cast<int>(steps.size())), Height()};
}

void RibbonCategory::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  Fit();
}

void RibbonCategory::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
    // The elements take the new style after this event: measure once they have.
    widths.clear();
    QTimer::singleShot(0, this, [this] {
      widths.clear();
      taken = -1;
      updateGeometry();
      // A hidden row fits when it is shown and given its width.
      if (isVisible()) Fit();
    });
  }
}

}  // namespace qelmor::gui
