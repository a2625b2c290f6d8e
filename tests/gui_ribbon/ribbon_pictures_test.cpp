// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures a start draws: the ribbon's PNG copies match their SVG
// strips, and the first paint of the ribbon and of a group box under Fusion
// loads none of Qt's image-format plugins.

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

#include "gui/common/png_pictures.h"
#include "gui/common/svg_icon.h"
#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_images.h"

using qelmor::gui::RibbonBar;

namespace {

// The largest difference of any channel of any pixel, 255 for another size.
int LargestDifference(const QImage& a, const QImage& b) {
  if (a.isNull() || a.size() != b.size()) return 255;
  const QImage first = a.convertToFormat(QImage::Format_ARGB32);
  const QImage second = b.convertToFormat(QImage::Format_ARGB32);
  int largest = 0;
  for (int y = 0; y < first.height(); ++y) {
    for (int x = 0; x < first.width(); ++x) {
      const QRgb p = first.pixel(x, y);
      const QRgb q = second.pixel(x, y);
      for (const int d :
           {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)})
        largest = std::max(largest, std::abs(d));
    }
  }
  return largest;
}

bool ImageFormatPluginsLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return false;
  return maps.readAll().contains("/imageformats/");
}

}  // namespace

class RibbonPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  // First, while nothing else in this process has read a picture.
  void FirstPaintLoadsNoImageFormatPlugin() {
#ifndef Q_OS_LINUX
    QSKIP("reads the process's mapped libraries from /proc");
#endif
    QVERIFY(!ImageFormatPluginsLoaded());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    qelmor::gui::PreloadStylePictures();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new RibbonBar(&window));
    auto* box = new QGroupBox(QStringLiteral("周期/Period"), &window);
    (new QVBoxLayout(box))->addWidget(new QLineEdit(box));
    column->addWidget(box);
    window.resize(1180, 400);
    QPixmap target(window.size());
    window.render(&target);
    QVERIFY(!ImageFormatPluginsLoaded());
  }

  // A copy left behind when its SVG changed shows a wrong picture; another
  // Qt may smooth an edge a little differently, never by more than this.
  void PngCopiesMatchTheirStrips() {
    constexpr int kSmoothing = 32;
    for (const qelmor::gui::RibbonStrip& strip : qelmor::gui::kPreRenderedStrips) {
      const QString file = QString::fromLatin1(strip.file);
      const QImage copy = qelmor::gui::ReadPng(qelmor::gui::PreRenderedName(file, strip.side));
      QVERIFY2(!copy.isNull(), strip.file);
      const QImage drawn = qelmor::gui::RenderSvgStrip(file, strip.cell_count, strip.side);
      QCOMPARE(copy.size(), QSize(strip.side * strip.cell_count, strip.side));
      QVERIFY2(LargestDifference(copy, drawn) <= kSmoothing,
               qPrintable(file + QStringLiteral(": redraw with the ribbon_pictures target")));
    }
  }

  // What a start shows is the copy, cell by cell, and other scales still
  // draw from the SVG.
  void IconsShowTheCopyAtScaleOneAndTheSvgElsewhere() {
    struct Case {
      QIcon icon;
      const char* file;
      int cell;
      int cell_count;
      int side;
    };
    const Case cases[] = {
        {qelmor::gui::RibbonLargeImage(7), ":/ribbon/large.svg", 7, qelmor::gui::kLargeImageCount,
         qelmor::gui::kLargeImageSide},
        {qelmor::gui::RibbonSmallImage(4), ":/ribbon/small.svg", 4, qelmor::gui::kSmallImageCount,
         qelmor::gui::kSmallImageSide},
    };
    for (const Case& c : cases) {
      const QString file = QString::fromLatin1(c.file);
      const QImage copy = qelmor::gui::ReadPng(qelmor::gui::PreRenderedName(file, c.side));
      const QImage shown = c.icon.pixmap(QSize(c.side, c.side), 1.0).toImage();
      QCOMPARE(LargestDifference(shown, copy.copy(c.cell * c.side, 0, c.side, c.side)), 0);
      const QImage sharp = c.icon.pixmap(QSize(c.side, c.side), 2.0).toImage();
      const QImage drawn = qelmor::gui::RenderSvgStrip(file, c.cell_count, 2 * c.side)
                               .copy(c.cell * 2 * c.side, 0, 2 * c.side, 2 * c.side);
      QCOMPARE(LargestDifference(sharp, drawn), 0);
    }
    const QImage button = qelmor::gui::ApplicationButtonImage(1.0).toImage();
    const QImage button_copy = qelmor::gui::ReadPng(qelmor::gui::PreRenderedName(
        QStringLiteral(":/ribbon/application.svg"), qelmor::gui::kApplicationImageSide));
    QCOMPARE(LargestDifference(button, button_copy), 0);
  }
};

QTEST_MAIN(RibbonPicturesTest)
#include "ribbon_pictures_test.moc"
