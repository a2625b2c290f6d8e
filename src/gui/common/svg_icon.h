// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Icons drawn from SVG files by Qt Svg directly. A QIcon made from a file
// name loads the SVG icon-engine plugin and, at its first picture, every
// image-format plugin; this one loads none. A picture is one square cell of
// a strip of equal cells side by side (a whole file is a strip of one cell);
// the strip is drawn once per size and its cells are cut from that drawing.
// A strip may come drawn already, for the sizes a start needs: beside
// "name.svg" as "name-SIDE.png" (see tools/pictures).

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace qelmor::gui {

// `sizes` are the sizes the icon says it has (a window icon is handed to the
// window manager at each of them); it draws at any size asked. An empty icon
// for a cell outside the strip.
QIcon SvgStripIcon(const QString& file, int cell, int cell_count, const QList<QSize>& sizes);

// The whole strip, its cells `side` pixels square, at a device pixel ratio of 1.
QPixmap SvgStripPixmap(const QString& file, int cell_count, int side);

// The strip drawn from the SVG now, whatever copy there is.
QImage RenderSvgStrip(const QString& file, int cell_count, int side);
// Where a copy of the strip drawn at `side` pixels is looked for.
QString PreRenderedName(const QString& file, int side);

}  // namespace qelmor::gui
