// The yardstick: the smallest Qt 6 widgets program with a main window of
// qelmor's size and title.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("串口助手/Serial port assistant"));
  window.resize(1180, 760);
  window.show();
  return QApplication::exec();
}
