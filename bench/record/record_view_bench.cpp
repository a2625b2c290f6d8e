// One more exchange in the character console shown on screen, at 1,000 and at
// 200,000 record lines: the Send button's whole path (a port whose device
// answers at once), the record edit's update and the repaint.

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include "fake_line.h"
#include "gui/consoles/my01_view.h"
#include "record_timing.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  auto line = std::make_shared<qelmor::testing::FakeLine>();
  line->answer = [](const std::string&) { return std::string("!017017\r"); };
  auto port = qelmor::testing::OpenFakePort(line);

  Cmy01View view(*port);
  view.resize(800, 600);
  view.show();
  view.ShowCommand(u"$01M");
  auto* send = view.findChild<QPushButton*>(QStringLiteral("1001"));
  auto* clear = view.findChild<QPushButton*>(QStringLiteral("1004"));
  auto* record = view.findChild<QPlainTextEdit*>(QStringLiteral("1003"));

  qelmor::bench::CompareSizes(
      "console Send with its record edit", {},
      [&] {
        clear->click();
        QApplication::processEvents();
      },
      [&] {
        line->writes.clear();
        send->click();
        QApplication::processEvents();
      });
  std::printf("record edit holds %d lines\n", record->document()->blockCount() - 1);
  return 0;
}
