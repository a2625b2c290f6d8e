// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ribbon's pictures, drawn from SVG strips so they stay sharp at any
// scale: twelve 32x32 large images, five 16x16 small ones, and the 26x26
// picture of the application button.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace qelmor::gui {

inline constexpr int kLargeImageCount = 12;
inline constexpr int kSmallImageCount = 5;
inline constexpr int kLargeImageSide = 32;
inline constexpr int kSmallImageSide = 16;

inline constexpr int kApplicationImageSide = 26;

// The strips a start draws at a device pixel ratio of 1: kept drawn as PNG
// files beside their SVG, so the first paint parses and draws no SVG.
struct RibbonStrip {
  const char* file;
  int cell_count;
  int side;
};
inline constexpr RibbonStrip kPreRenderedStrips[] = {
    {":/ribbon/large.svg", kLargeImageCount, kLargeImageSide},
    // The large pictures of panels made small to fit the window.
    {":/ribbon/large.svg", kLargeImageCount, kSmallImageSide},
    {":/ribbon/small.svg", kSmallImageCount, kSmallImageSide},
    {":/ribbon/application.svg", 1, kApplicationImageSide},
};

// An empty icon for an index outside the strip.
QIcon RibbonLargeImage(int index);
QIcon RibbonSmallImage(int index);
QPixmap ApplicationButtonImage(qreal device_pixel_ratio);

// Makes the compiled-in ribbon and about pictures available; the GUI is a
// static library, so its resources are registered on first use.
void EnsureRibbonResources();

}  // namespace qelmor::gui
