// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Forms are laid out in dialog units: x is a quarter of the font's average
// character width, y an eighth of its line height, so a form keeps its
// proportions with whatever font the system gives.

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

namespace qelmor::gui {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int X(int units) const;
  int Y(int units) const;
  QRect Rect(int x, int y, int width, int height) const;
  QSize Size(int width, int height) const;

  // Places `child` at the rectangle given in dialog units.
  void Place(QWidget* child, int x, int y, int width, int height) const;

 private:
  int char_width;   // average character width in pixels
  int line_height;  // line height in pixels
};

}  // namespace qelmor::gui
