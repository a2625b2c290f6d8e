// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The body of a ribbon category: its panels in a row. When the row is
// narrower than the panels need, they shrink as Office ribbons do, from the
// right-most panel first: large buttons become small ones with text, then
// icons only, then a panel collapses into one drop-down button.

#include <QFrame>
#include <QList>

namespace qelmor::gui {

class RibbonPanel;

class RibbonCategory : public QFrame {
  Q_OBJECT

 public:
  explicit RibbonCategory(QWidget* parent = nullptr);

  void AddPanel(RibbonPanel* panel);
  const QList<RibbonPanel*>& Panels() const { return panels; }
  // An element changed its width (new items, new text): measure again.
  void InvalidateWidths();

  // All panels at their largest; the smallest they can all shrink to.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Each step shrinks one panel by one size; step 0 is every panel large.
  struct Step {
    int panel;
    int size_index;  // into the panel's Sizes()
  };
  // The width of a panel at one of its sizes, measured when first needed:
  // a wide window never tries the smaller sizes.
  int PanelWidth(int panel, int size_index) const;
  // Width of the row with each panel at its size index.
  int WidthAt(const QList<int>& size_index) const;
  // Each panel's size index for a row `width` wide: the steps in order, a
  // step that would not make the row narrower passed over, until the row
  // fits (or no step is left). A narrower row never takes fewer steps.
  QList<int> Plan(int width) const;
  // The tallest panel seen, so the ribbon keeps its height as panels shrink.
  int Height() const;
  void Fit();
  // Measures afresh and fits once the event loop runs, however many
  // elements changed meanwhile.
  void RefitSoon();

  QList<RibbonPanel*> panels;
  QList<Step> steps;
  mutable QList<QList<int>> widths;  // per panel, per size; -1 until measured
  mutable int tallest = 0;
  mutable bool measuring = false;
  bool fitting = false;
  mutable bool tried = false;  // a fit left a panel at a size it tried
  bool refit_pending = false;
  QList<int> taken;  // each panel's size index now, empty before the first fit
};

}  // namespace qelmor::gui
