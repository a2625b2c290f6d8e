#include "gui/ribbon/ribbon_images.h"

#include <QPainter>
#include <QSvgRenderer>

// Outside every namespace: the resource initialiser is a global function.
static void InitRibbonResources() {
  Q_INIT_RESOURCE(ribbon);
}

namespace qelmor::gui {

namespace {

// One cell of a horizontal strip, rendered at the given scale.
QPixmap RenderCell(QSvgRenderer& strip, int index, int side, qreal scale) {
  const int pixels = qRound(side * scale);
  QPixmap pixmap(pixels, pixels);
  pixmap.fill(Qt::transparent);
  strip.setViewBox(QRectF(index * side, 0, side, side));
  QPainter painter(&pixmap);
  strip.render(&painter, QRectF(0, 0, pixels, pixels));
  pixmap.setDevicePixelRatio(scale);
  return pixmap;
}

QIcon StripIcon(const QString& file, int index, int count, int side) {
  if (index < 0 || index >= count) return {};
  EnsureRibbonResources();
  QSvgRenderer strip(file);
  QIcon icon;
  for (const qreal scale : {1.0, 2.0}) {
    const QPixmap normal = RenderCell(strip, index, side, scale);
    icon.addPixmap(normal, QIcon::Normal);
  }
  return icon;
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
  constexpr int kSide = 26;
  const int pixels = qRound(kSide * device_pixel_ratio);
  QPixmap pixmap(pixels, pixels);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(QStringLiteral(":/ribbon/application.svg"));
  QPainter painter(&pixmap);
  renderer.render(&painter, QRectF(0, 0, pixels, pixels));
  painter.end();
  pixmap.setDevicePixelRatio(device_pixel_ratio);
  return pixmap;
}

}  // namespace qelmor::gui
