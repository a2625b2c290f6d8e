// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/common/dialog_units.h"

#include <QFontMetrics>
#include <QWidget>

namespace qelmor::gui {

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // Both metrics are at least one pixel, so an odd font cannot make every size zero.
  char_width = qMax(1, metrics.averageCharWidth());
  line_height = qMax(1, metrics.height());
}

// Integer division truncates. With a 7-pixel average width, 6 units give 6*7/4 = 10 pixels.
int DialogUnits::X(int units) const { return units * char_width / 4; }
int DialogUnits::Y(int units) const { return units * line_height / 8; }

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  return {X(x), Y(y), X(width), Y(height)};
}

QSize DialogUnits::Size(int width, int height) const { return {X(width), Y(height)}; }

void DialogUnits::Place(QWidget* child, int x, int y, int width, int height) const {
  child->setGeometry(Rect(x, y, width, height));
}

}  // namespace qelmor::gui
