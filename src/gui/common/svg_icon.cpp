// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/common/svg_icon.h"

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

#include "gui/common/png_pictures.h"

namespace qelmor::gui {

namespace {

// A file is parsed once per run and shared by all of its icons.
QSvgRenderer& Renderer(const QString& file) {
  static QHash<QString, QSvgRenderer*> renderers;
  QSvgRenderer*& renderer = renderers[file];
  if (renderer == nullptr) {
    renderer = new QSvgRenderer(file, qApp);
    QObject::connect(renderer, &QObject::destroyed, [file] { renderers.remove(file); });
  }
  return *renderer;
}

// The whole strip at cells `side` pixels square: drawing it once costs what
// drawing one cell does, since every cell's shapes are walked either way. A
// copy drawn before the build, where there is one, spares parsing and
// drawing the SVG.
QPixmap Strip(const QString& file, int cell_count, int side) {
  const QString key = QStringLiteral("qelmor-svg-strip:%1:%2").arg(file).arg(side);
  QPixmap strip;
  if (QPixmapCache::find(key, &strip)) return strip;
  QImage image = ReadPng(PreRenderedName(file, side));
  if (image.size() != QSize(side * cell_count, side))
    image = RenderSvgStrip(file, cell_count, side);
  strip = QPixmap::fromImage(image);
  QPixmapCache::insert(key, strip);
  return strip;
}

class SvgStripIconEngine : public QIconEngine {
 public:
  SvgStripIconEngine(QString file, int cell, int cell_count, QList<QSize> sizes)
      : file_name(std::move(file)), cell(cell), cell_count(cell_count), sizes(std::move(sizes)) {}

  QIconEngine* clone() const override {
    return new SvgStripIconEngine(file_name, cell, cell_count, sizes);
  }
  QString key() const override { return QStringLiteral("qelmor-svg-strip"); }
  bool isNull() override { return false; }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    return {side, side};
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes; }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
    const QSize side = actualSize(rect.size(), mode, state);
    QPixmap drawn = pixmap(side * scale, mode, state);
    drawn.setDevicePixelRatio(scale);
    painter->drawPixmap(QRectF(rect.topLeft(), QSizeF(side)), drawn, drawn.rect());
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const int side = actualSize(size, mode, state).width();
    if (side <= 0) return {};
    // Disabled and selected pictures follow the palette of the look: only the
    // drawing itself is kept.
    QPixmap result;
    if (cell_count == 1) {
      // The whole drawing: kept once.
      result = Strip(file_name, cell_count, side);
    } else {
      const QString key =
          QStringLiteral("qelmor-svg:%1:%2:%3").arg(file_name).arg(cell).arg(side);
      if (!QPixmapCache::find(key, &result)) {
        result = Strip(file_name, cell_count, side).copy(cell * side, 0, side, side);
        QPixmapCache::insert(key, result);
      }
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
  int cell_count;
  QList<QSize> sizes;
};

}  // namespace

QImage RenderSvgStrip(const QString& file, int cell_count, int side) {
  QImage strip(side * cell_count, side, QImage::Format_ARGB32_Premultiplied);
  strip.fill(Qt::transparent);
  QPainter painter(&strip);
  Renderer(file).render(&painter, QRectF(strip.rect()));
  painter.end();
  return strip;
}

QString PreRenderedName(const QString& file, int side) {
  QString name = file;
  if (name.endsWith(QStringLiteral(".svg"))) name.chop(4);
  return name + QStringLiteral("-%1.png").arg(side);
}

QPixmap SvgStripPixmap(const QString& file, int cell_count, int side) {
  return Strip(file, cell_count, side);
}

QIcon SvgStripIcon(const QString& file, int cell, int cell_count, const QList<QSize>& sizes) {
  if (cell < 0 || cell >= cell_count) return {};
  return QIcon(new SvgStripIconEngine(file, cell, cell_count, sizes));
}

}  // namespace qelmor::gui
