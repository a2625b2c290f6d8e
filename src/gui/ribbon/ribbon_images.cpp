// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ribbon/ribbon_images.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <algorithm>
#include <utility>

// Outside every namespace: the resource initialiser is a global function.
static void InitRibbonResources() {
  Q_INIT_RESOURCE(ribbon);
}

namespace qelmor::gui {

namespace {

// A strip is parsed once per run and shared by all of its icons.
QSvgRenderer& Strip(const QString& file) {
  static QHash<QString, QSvgRenderer*> strips;
  QSvgRenderer*& strip = strips[file];
  if (strip == nullptr) {
    strip = new QSvgRenderer(file, qApp);
    QObject::connect(strip, &QObject::destroyed, [file] { strips.remove(file); });
  }
  return *strip;
}

// Draws one cell of a strip at the size asked for, only when a button first
// paints it: a 2x copy exists only on a high-density screen.
class StripIconEngine : public QIconEngine {
 public:
  StripIconEngine(QString file, int index, int side)
      : file_name(std::move(file)), cell(index), cell_side(side) {}

  QIconEngine* clone() const override { return new StripIconEngine(file_name, cell, cell_side); }
  QString key() const override { return QStringLiteral("qelmor-strip"); }
  bool isNull() override { return false; }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    return {side, side};
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    return {QSize(cell_side, cell_side), QSize(2 * cell_side, 2 * cell_side)};
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
    const QSize side = actualSize(rect.size(), mode, state);
    QPixmap drawn = pixmap(side * scale, mode, state);
    drawn.setDevicePixelRatio(scale);
    painter->drawPixmap(QRectF(rect.topLeft(), QSizeF(side)), drawn, drawn.rect());
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const QSize side = actualSize(size, mode, state);
    if (side.isEmpty()) return {};
    // Disabled and selected pictures follow the palette of the look: only the
    // drawing itself is kept.
    const QString cache_key =
        QStringLiteral("qelmor-strip:%1:%2:%3").arg(file_name).arg(cell).arg(side.width());
    QPixmap result;
    if (!QPixmapCache::find(cache_key, &result)) {
      result = QPixmap(side);
      result.fill(Qt::transparent);
      QSvgRenderer& strip = Strip(file_name);
      strip.setViewBox(QRectF(cell * cell_side, 0, cell_side, cell_side));
      QPainter painter(&result);
      strip.render(&painter, QRectF(QPointF(0, 0), QSizeF(side)));
      painter.end();
      QPixmapCache::insert(cache_key, result);
    }
    if (mode != QIcon::Normal) {
      QStyleOption option(0);
      option.palette = QGuiApplication::palette();
      result = QApplication::style()->generatedIconPixmap(mode, result, &option);
    }
    return result;
  }

 private:
  QString file_name;
  int cell;
  int cell_side;
};

QIcon StripIcon(const QString& file, int index, int count, int side) {
  if (index < 0 || index >= count) return {};
  EnsureRibbonResources();
  return QIcon(new StripIconEngine(file, index, side));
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
