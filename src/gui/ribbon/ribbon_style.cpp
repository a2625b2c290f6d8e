// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ribbon/ribbon_style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace qelmor::gui {

namespace {

// A button's frame and padding, and the tabs': what the ribbon's elements
// have always measured around their contents.
constexpr int kButtonEdge = 1 + 2;
// The style drop-down has a 1-pixel border and 6 pixels of padding at each side, against 2 for
// ordinary buttons.
constexpr int kStyleButtonEdgeX = 1 + 6;
// Tabs: 15 pixels at each side. Above the text there are 2 + 1 + 3 = 6 pixels, and below it 3, so
// sizeFromContents makes a tab its text plus 30 wide and plus 9 tall.
constexpr int kTabEdgeX = 1 + 14;
constexpr int kTabMargin = 2;                // above the tab
constexpr int kTabTop = kTabMargin + 1 + 3;  // and its border and padding
constexpr int kTabBottom = 3;                // padding; no border below
// And 3 pixels more each way, which the ribbon's buttons have always had.
constexpr int kToolButtonSlack = 3;

// The ribbon's widgets are singled out by the object names they are given where they are built. A
// null widget never matches.
bool Named(const QWidget* widget, QLatin1String name) {
  return widget != nullptr && widget->objectName() == name;
}

// The gradient runs down the rect's left edge from top to bottom, so the colour changes only
// vertically.
QLinearGradient Vertical(const QRectF& rect, const QColor& top, const QColor& bottom) {
  QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  return gradient;
}

// A box filled edge to edge, its 1-pixel border (if any) drawn over the fill.
// Only the corners go through a rounded clip: a rounded shape as large as
// the category's body, filled or stroked antialiased, cost more than all the
// rest the ribbon paints.
void Box(QPainter* painter, const QRect& rect, const QBrush& fill, const QColor& border,
         int radius) {
  if (radius > 0) {
    // The radius is clamped to half the width and half the height. For example, a 10x4 rect with
    // radius 6 gets r = 2.
    const int r = std::min({radius, rect.width() / 2, rect.height() / 2});
    // Three plain fills cover everything but the four r-by-r corners: a full-width middle band,
    // then a top strip and a bottom strip between the corners.
    painter->fillRect(rect.adjusted(0, r, 0, -r), fill);
    painter->fillRect(rect.adjusted(r, 0, -r, r - rect.height()), fill);
    painter->fillRect(rect.adjusted(r, rect.height() - r, -r, 0), fill);
    painter->save();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect), radius, radius);
    painter->setClipPath(shape, Qt::IntersectClip);
    // Only these corner squares are filled through the rounded clip, so the costly clipping
    // touches just a few pixels.
    for (const QPoint& corner : {rect.topLeft(), QPoint(rect.right() - r + 1, rect.top()),
                                 QPoint(rect.left(), rect.bottom() - r + 1),
                                 QPoint(rect.right() - r + 1, rect.bottom() - r + 1)})
      painter->fillRect(QRect(corner, QSize(r, r)), fill);
    painter->restore();
  } else {
    painter->fillRect(rect, fill);
  }
  // An invalid colour (QColor()) draws no border, as used for the caption band.
  if (!border.isValid()) return;
  if (radius <= 0) {
    painter->save();
    painter->setPen(QPen(border, 1));
    painter->setBrush(Qt::NoBrush);
    // The rect is shrunk by 1 because a 1-pixel pen draws the right and bottom edges one pixel
    // past the rect.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
    return;
  }
  // Straight edges as lines of pixels, only the corners' arcs antialiased.
  const int r = std::min({radius, rect.width() / 2, rect.height() / 2});
  // Edges are 1-pixel fills between the corners. For a 40x20 rect with r = 4, the top and bottom
  // edges are 32 long and the sides 12.
  painter->fillRect(QRect(rect.left() + r, rect.top(), rect.width() - 2 * r, 1), border);
  painter->fillRect(QRect(rect.left() + r, rect.bottom(), rect.width() - 2 * r, 1), border);
  painter->fillRect(QRect(rect.left(), rect.top() + r, 1, rect.height() - 2 * r), border);
  painter->fillRect(QRect(rect.right(), rect.top() + r, 1, rect.height() - 2 * r), border);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(border, 1));
  painter->setBrush(Qt::NoBrush);
  // The outline is inset half a pixel so the antialiased arcs lie on the border pixels' centres.
  // Each arc is a quarter of a circle of diameter 2r, with angles in sixteenths of a degree,
  // turning anticlockwise from 0 at the right.
  const QRectF outline = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal d = 2 * r;
  painter->drawArc(QRectF(outline.left(), outline.top(), d, d), 90 * 16, 90 * 16);
  painter->drawArc(QRectF(outline.right() - d, outline.top(), d, d), 0, 90 * 16);
  painter->drawArc(QRectF(outline.left(), outline.bottom() - d, d, d), 180 * 16, 90 * 16);
  painter->drawArc(QRectF(outline.right() - d, outline.bottom() - d, d, d), 270 * 16, 90 * 16);
  painter->restore();
}

// The selected tab: rounded at the top, open at the bottom.
void TabBox(QPainter* painter, const QRect& rect, const QColor& fill, const QColor& border,
            int radius) {
  // Inset half a pixel at the left, right and top but not at the bottom, so the open side reaches
  // the tab's lower edge. The path is never closed, so no line is stroked along the bottom, while
  // the fill closes it.
  const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, 0);
  QPainterPath outline;
  outline.moveTo(r.bottomLeft());
  outline.lineTo(r.left(), r.top() + radius);
  if (radius > 0) outline.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
  outline.lineTo(r.right() - radius, r.top());
  if (radius > 0) outline.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
  outline.lineTo(r.bottomRight());
  painter->save();
  // Antialiasing only when there are curves; with radius 0 the straight lines stay crisp.
  painter->setRenderHint(QPainter::Antialiasing, radius > 0);
  painter->fillPath(outline, fill);
  painter->setPen(QPen(border, 1));
  painter->drawPath(outline);
  painter->restore();
}

// Sets all three colour groups, so the text keeps its colour when the window is inactive or the
// element is disabled.
void SetTextColour(QPalette& palette, QPalette::ColorRole role, const QColor& colour) {
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, role, colour);
}

}  // namespace

// QProxyStyle owns the Fusion base. Every element or widget not handled below falls through to it.
RibbonStyle::RibbonStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void RibbonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
  // PE_Widget is what a widget with WA_StyledBackground asks for to paint its background. The
  // category, panel and caption all set that attribute.
  if (element == PE_Widget && Coloured()) {
    const QRect& rect = option->rect;
    if (Named(widget, QLatin1String("ribbonCategory"))) {
      Box(painter, rect, Vertical(rect, shown.body_top, shown.body_bottom), shown.border,
          shown.radius);
      return;
    }
    if (Named(widget, QLatin1String("ribbonPanel"))) {
      Box(painter, rect, Vertical(rect, shown.panel_top, shown.panel_bottom), shown.panel_border,
          shown.radius);
      return;
    }
    if (Named(widget, QLatin1String("ribbonPanelCaption"))) {
      Box(painter, rect, shown.caption_back, QColor(), shown.radius);
      return;
    }
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void RibbonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
  const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
  // Only the bar named "ribbonTabs" is handled here. An unselected tab draws no shape, so the
  // row's own background shows behind it.
  if (tab != nullptr && Coloured() && Named(widget, QLatin1String("ribbonTabs"))) {
    const bool selected = (tab->state & State_Selected) != 0;
    if (element == CE_TabBarTabShape) {
      if (selected)
        TabBox(painter, tab->rect.adjusted(0, kTabMargin, 0, 0), shown.body_top, shown.border,
               shown.radius);
      return;
    }
    if (element == CE_TabBarTabLabel) {
      QStyleOptionTab label(*tab);
      // The label is the tab minus its edges: a tab 100 wide gets a label 70 wide, starting 6
      // pixels below the tab's top. A selected tab sits on the body's colour, so its text takes
      // the element colour.
      label.rect = tab->rect.adjusted(kTabEdgeX, kTabTop, -kTabEdgeX, -kTabBottom);
      SetTextColour(label.palette, QPalette::WindowText,
                    selected ? shown.element_text : shown.tab_text);
      QProxyStyle::drawControl(element, &label, painter, widget);
      return;
    }
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void RibbonStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
  const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
  if (control != CC_ToolButton || button == nullptr || !Coloured()) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const bool enabled = (button->state & State_Enabled) != 0;
  // Focus lights a button as hovering does, so the keyboard position can be seen. A disabled
  // button is never lit, and its text takes the panel border colour.
  const bool hot = enabled && (button->state & (State_MouseOver | State_HasFocus)) != 0;
  const bool down = enabled && (button->state & State_Sunken) != 0;
  QStyleOptionToolButton label(*button);
  QColor text = enabled ? shown.element_text : shown.panel_border;
  int edge_x = kButtonEdge;
  if (Named(widget, QLatin1String("ribbonStyleButton"))) {
    // The drop-down beside the tabs: lit while hovered, focused or open.
    edge_x = kStyleButtonEdgeX;
    if (hot || down) {
      Box(painter, button->rect, shown.hover_bottom, shown.hover_border, shown.radius);
    } else {
      // Unlit, the drop-down sits on the tab row, so its text is coloured like the tabs.
      text = shown.tab_text;
    }
  } else if (down) {
    Box(painter, button->rect, shown.pressed, shown.hover_border, shown.radius);
  } else if (hot) {
    Box(painter, button->rect, Vertical(button->rect, shown.hover_top, shown.hover_bottom),
        shown.hover_border, shown.radius);
  }
  SetTextColour(label.palette, QPalette::ButtonText, text);
  // The label is inset by the same edges sizeFromContents adds. The call goes through proxy(), so
  // a style wrapped around this one still sees it.
  label.rect = button->rect.adjusted(edge_x, kButtonEdge, -edge_x, -kButtonEdge);
  proxy()->drawControl(CE_ToolButtonLabel, &label, painter, widget);
  // Only a button whose whole face opens its menu gets the mark; a split button is left without
  // it.
  if ((button->features & QStyleOptionToolButton::HasMenu) != 0 &&
      (button->features & QStyleOptionToolButton::MenuButtonPopup) == 0) {
    // The drop-down mark: a small triangle right of the text, below its middle.
    const int left = button->rect.right() - 3 - 8;
    const int top = button->rect.center().y() + 2;
    // The rows are 9, 7, 5, 3 and 1 pixels wide, each shifted one pixel right, so they form a
    // triangle centred 7 pixels left of the right edge.
    for (int row = 0; row < 5; ++row)
      painter->fillRect(left + row, top + row, 9 - 2 * row, 1, text);
  }
}

QSize RibbonStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                    const QSize& size, const QWidget* widget) const {
  if (type == CT_ToolButton) {
    const int edge_x =
        Named(widget, QLatin1String("ribbonStyleButton")) ? kStyleButtonEdgeX : kButtonEdge;
    // This applies to every tool button this style sizes, named or not. For example, contents of
    // 40x20 become 49x29, and the style drop-down's become 57x29.
    return size + QSize(kToolButtonSlack + 2 * edge_x, kToolButtonSlack + 2 * kButtonEdge);
  }
  if (type == CT_TabBarTab && Named(widget, QLatin1String("ribbonTabs")))
    return size + QSize(2 * kTabEdgeX, kTabTop + kTabBottom);
  return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int RibbonStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
  // The tabs' room around their text is all in sizeFromContents.
  if ((metric == PM_TabBarTabHSpace || metric == PM_TabBarTabVSpace) &&
      Named(widget, QLatin1String("ribbonTabs")))
    return 0;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

}  // namespace qelmor::gui
