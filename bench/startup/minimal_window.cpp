// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick: the smallest Qt 6 widgets program with a main window of
// qelmor's size and title. Built a second time with WITH_TEXT, where the
// window also shows its title in Chinese, which loads the fonts that any
// window with Chinese text needs.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("串口助手/Serial port assistant"));
#ifdef WITH_TEXT
  window.setCentralWidget(new QLabel(window.windowTitle(), &window));
#endif
  window.resize(1180, 760);
  window.show();
  return QApplication::exec();
}
