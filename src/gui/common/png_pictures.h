// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PNG pictures read without Qt's image-format plugins. QImageReader asked
// for a file without a format, or with one it is allowed to guess, loads
// every image-format plugin (GIF, ICO, JPEG, SVG ...) to ask each whether it
// reads the file; a PNG needs none of them.

#include <QImage>
#include <QString>

namespace qelmor::gui {

// A null image when the file is missing or not a PNG.
QImage ReadPng(const QString& file);

// Fusion draws every group box frame from a picture it loads by file name,
// which brings in all the image-format plugins at the first paint. Put in
// the pixmap cache where that load looks first, it is read as a PNG only.
void PreloadStylePictures();

}  // namespace qelmor::gui
