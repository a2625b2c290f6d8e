// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the ribbon draws in a look: its colours, and the style that paints the
// ribbon's own widgets with them (its background, the category and panels,
// captions, tabs and buttons). Painted by hand rather than by a style sheet:
// a sheet styles every widget of the ribbon through rule matching, which
// cost a tenth of the program's start.

#include <QColor>
#include <QProxyStyle>

namespace qelmor::gui {

struct RibbonColours {
  QColor frame_top, frame_bottom;  // behind the tabs
  QColor tab_text;
  QColor body_top, body_bottom, border;  // the category's body, the selected tab
  QColor panel_top, panel_bottom, panel_border;
  QColor caption_back, caption_text;
  QColor element_text;  // labels and buttons; a disabled one takes panel_border
  QColor hover_top, hover_bottom, hover_border, pressed;
  int radius = 0;

  bool operator==(const RibbonColours&) const = default;
};

// Given to the ribbon's widgets one by one (setStyle): everything it does not
// paint itself goes to Fusion, as the ribbon's elements have always looked.
class RibbonStyle : public QProxyStyle {
 public:
  RibbonStyle();

  void SetColours(const RibbonColours& colours) { shown = colours; }
  const RibbonColours& Colours() const { return shown; }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override;

 private:
  // Until a look gives the colours, Fusion draws everything.
  bool Coloured() const { return shown.element_text.isValid(); }

  RibbonColours shown;
};

}  // namespace qelmor::gui
