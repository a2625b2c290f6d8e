// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The round button at the left of the ribbon. It opens no menu: a press, a
// double click, Space or Enter report `activated`, and the main window shows the
// about dialog. It never closes the window.

#include <QAbstractButton>
#include <QPixmap>

namespace qelmor::gui {

class RibbonApplicationButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit RibbonApplicationButton(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  // The Windows 7 look draws a flat square frame instead of the round orb.
  void SetWindows7Look(bool on);
  bool Windows7Look() const { return windows7_look; }

 signals:
  void activated();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool windows7_look = false;
  QPixmap image;  // drawn once per screen scale, not on every repaint
};

}  // namespace qelmor::gui
