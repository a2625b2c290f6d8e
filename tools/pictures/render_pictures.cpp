// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the ribbon's SVG strips into the PNG copies that a start reads
// instead: run after changing a ribbon SVG, then commit the PNG files.
//   render_pictures RESOURCES_RIBBON_FOLDER

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

#include "gui/common/svg_icon.h"
#include "gui/ribbon/ribbon_images.h"

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fputs("usage: render_pictures RESOURCES_RIBBON_FOLDER\n", stderr);
    return 2;
  }
  qelmor::gui::EnsureRibbonResources();
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  for (const qelmor::gui::RibbonStrip& strip : qelmor::gui::kPreRenderedStrips) {
    const QString file = QString::fromLatin1(strip.file);
    const QString target =
        folder.filePath(QFileInfo(qelmor::gui::PreRenderedName(file, strip.side)).fileName());
    const QImage image = qelmor::gui::RenderSvgStrip(file, strip.cell_count, strip.side);
    if (image.isNull() || !image.save(target, "png")) {
      std::fprintf(stderr, "render_pictures: cannot write %s\n", qPrintable(target));
      return 1;
    }
    std::printf("%s\n", qPrintable(target));
  }
  return 0;
}
