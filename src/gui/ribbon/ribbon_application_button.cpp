// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ribbon/ribbon_application_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

#include "gui/ribbon/ribbon_images.h"

namespace qelmor::gui {

namespace {
// Matches kApplicationButtonSide in the ribbon, which fixes the same size again.
constexpr int kSide = 45;   // size on the ribbon, in pixels
constexpr int kImage = 26;  // the picture inside it
}  // namespace

// Tab focus only, so a click never takes the focus from the field being typed in. WA_Hover
// repaints on entry and exit, which keeps the underMouse() shading current.
RibbonApplicationButton::RibbonApplicationButton(QWidget* parent) : QAbstractButton(parent) {
  setFixedSize(kSide, kSide);
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setAccessibleName(QStringLiteral("qelmor"));
  setToolTip(QStringLiteral("关于软件"));
  setAccessibleDescription(QStringLiteral("关于软件"));
  setObjectName(QStringLiteral("applicationButton"));
}

QSize RibbonApplicationButton::sizeHint() const {
  return {kSide, kSide};
}

void RibbonApplicationButton::SetWindows7Look(bool on) {
  windows7_look = on;
  update();
}

void RibbonApplicationButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Inset by 1.5 px so the 1-px pen falls on pixel centres and is not clipped by the widget's
  // edge; a 45-px button gets a 42-px frame.
  const QRectF frame = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  const QColor accent = palette().color(QPalette::Highlight);
  if (windows7_look) {
    // Flat square frame, as the Windows 7 ribbon draws its button.
    painter.setPen(QPen(accent.darker(130), 1));
    // The hover fill is 15% lighter than the accent.
    painter.setBrush(underMouse() ? accent.lighter(115) : accent);
    painter.drawRoundedRect(frame, 3, 3);
  } else {
    // The orb's light sits a quarter of the height above the centre, with a radius of three
    // quarters of the width. For the 42-px frame that is 10.5 px up and a 31.5-px radius.
    QRadialGradient orb(frame.center() - QPointF(0, frame.height() / 4), frame.width() * 0.75);
    orb.setColorAt(0, accent.lighter(underMouse() ? 190 : 170));
    orb.setColorAt(0.55, accent);
    orb.setColorAt(1, accent.darker(160));
    painter.setPen(QPen(accent.darker(200), 1));
    painter.setBrush(orb);
    painter.drawEllipse(frame);
    // The glass highlight on the upper half of the orb.
    QPainterPath shine;
    shine.addEllipse(
        QRectF(frame.left() + 5, frame.top() + 2, frame.width() - 10, frame.height() / 2));
    QLinearGradient gloss(frame.topLeft(), QPointF(frame.left(), frame.center().y()));
    gloss.setColorAt(0, QColor(255, 255, 255, 170));
    gloss.setColorAt(1, QColor(255, 255, 255, 20));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gloss);
    painter.drawPath(shine);
  }
  // The picture is centred by integer division: (45 - 26) / 2 = 9, so it spans pixels 9 to 34.
  const QRect target((width() - kImage) / 2, (height() - kImage) / 2, kImage, kImage);
  // Rebuilt only when there is none yet, or when the window moved to a screen with another scale
  // (from 1.0 to 2.0, say). Otherwise the cached pixmap is reused.
  if (image.isNull() || image.devicePixelRatio() != devicePixelRatioF())
    image = ApplicationButtonImage(devicePixelRatioF());
  painter.drawPixmap(target, image);
  if (hasFocus()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // The focus frame is drawn one pixel inside the edge, over the orb or square.
    option.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

// The press itself activates the button (as the ribbon's own button does), so
// the base never sees it and never keeps the button down while a modal
// dialog runs.
void RibbonApplicationButton::mousePressEvent(QMouseEvent* event) {
  // Other buttons are ignored, so the event passes on to the parent as Qt does with an ignored
  // mouse event.
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  event->accept();
  emit activated();
}

void RibbonApplicationButton::mouseReleaseEvent(QMouseEvent* event) {
  // The release is swallowed as well. The base saw no press, so it must not see a release either,
  // and it never emits clicked.
  event->accept();
}

void RibbonApplicationButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends the second press of a quick pair as a double click. Handling it like a press makes
  // each of two fast clicks report `activated`.
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  event->accept();
  emit activated();
}

void RibbonApplicationButton::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      emit activated();
      return;
    default:
      // Any other key goes to the base, which keeps its focus moves and other handling.
      QAbstractButton::keyPressEvent(event);
  }
}

}  // namespace qelmor::gui
