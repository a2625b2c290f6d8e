// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Icons drawn from SVG files by Qt Svg directly. A QIcon made from a file
// name loads the SVG icon-engine plugin and, at its first picture, every
// image-format plugin; this one loads none. A picture is one square cell of
// a strip of equal cells side by side (a whole file is a strip of one cell);
// the strip is drawn once per size and its cells are cut from that drawing.

#include <QIcon>
#include <QList>
#include <QSize>
#include <QString>

namespace qelmor::gui {

// `sizes` are the sizes the icon says it has (a window icon is handed to the
// window manager at each of them); it draws at any size asked. An empty icon
// for a cell outside the strip.
QIcon SvgStripIcon(const QString& file, int cell, int cell_count, const QList<QSize>& sizes);

}  // namespace qelmor::gui
