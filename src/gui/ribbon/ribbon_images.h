// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ribbon's pictures, drawn from SVG strips so they stay sharp at any
// scale: twelve 32x32 large images, five 16x16 small ones, and the 26x26
// picture of the application button.

#include <QIcon>
#include <QPixmap>

namespace qelmor::gui {

inline constexpr int kLargeImageCount = 12;
inline constexpr int kSmallImageCount = 5;
inline constexpr int kLargeImageSide = 32;
inline constexpr int kSmallImageSide = 16;

// An empty icon for an index outside the strip.
QIcon RibbonLargeImage(int index);
QIcon RibbonSmallImage(int index);
QPixmap ApplicationButtonImage(qreal device_pixel_ratio);

// Makes the compiled-in ribbon and about pictures available; the GUI is a
// static library, so its resources are registered on first use.
void EnsureRibbonResources();

}  // namespace qelmor::gui
