// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ribbon/ribbon_images.h"

#include "gui/common/svg_icon.h"

// Outside every namespace: the resource initialiser is a global function.
static void InitRibbonResources() {
  Q_INIT_RESOURCE(ribbon);
}

namespace qelmor::gui {

namespace {

// A 2x copy is drawn only on a high-density screen, when a button first
// paints it.
QIcon StripIcon(const QString& file, int index, int count, int side) {
  EnsureRibbonResources();
  return SvgStripIcon(file, index, count, {QSize(side, side), QSize(2 * side, 2 * side)});
}

}  // namespace

void EnsureRibbonResources() {
  static const bool done = (InitRibbonResources(), true);
  (void)done;
}

QIcon RibbonLargeImage(int index) {
  return StripIcon(QStringLiteral(":/ribbon/large.svg"), index, kLargeImageCount, kLargeImageSide);
}

QIcon RibbonSmallImage(int index) {
  return StripIcon(QStringLiteral(":/ribbon/small.svg"), index, kSmallImageCount, kSmallImageSide);
}

QPixmap ApplicationButtonImage(qreal device_pixel_ratio) {
  EnsureRibbonResources();
  QPixmap pixmap = SvgStripPixmap(QStringLiteral(":/ribbon/application.svg"), 1,
                                  qRound(kApplicationImageSide * device_pixel_ratio));
  pixmap.setDevicePixelRatio(device_pixel_ratio);
  return pixmap;
}

}  // namespace qelmor::gui
